// Where things stand on every map: the fort's site at the high-x edge and the
// two start regions. The terrain, vegetation, fort and start-region outlines
// are drawn from these, and the tools read them to find the same places in a
// map file. Rectangles are inclusive at both ends, in map columns. A map made
// with the fort on another side is the same map turned about its centre:
// turn_column and turn_rect find these places in it.
#pragma once

namespace zorv {

struct Rect {
  int x0, x1, y0, y1;
  constexpr bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  constexpr int width() const { return x1 - x0 + 1; }
  constexpr int height() const { return y1 - y0 + 1; }
};

// The ground the terrain levels for the fort; the relief returns over a ramp
// around it.
inline constexpr Rect FORT_SITE{384, 511, 128, 383};
// The terraced floor inside the site: three steps up from its edge.
inline constexpr Rect FORT_FLOOR{390, 505, 134, 377};
// Vegetation leaves every grid point here unplanted, one row past the site.
inline constexpr Rect PLANT_FREE_ZONE{384, 511, 128, 384};
// The fort's outer wall; the gatehouse passage reaches out to x = 394.
inline constexpr Rect FORT_CURTAIN{398, 498, 142, 370};

struct StartRegion {
  const char* name;  // the colour of its outline
  Rect area;
  unsigned outline_colour;  // a Map colour word: 0x80RRGGBB
  // The outline: the side towards the map's centre and the sides along
  // y = 128 and y = 384, as painted, corners included where painted.
  Rect outline[3];
};

// Blue at low x, green at high x.
inline constexpr StartRegion START_REGIONS[2] = {
    {"blue", {16, 128, 128, 384}, 0x806060ffu, {{128, 128, 128, 383}, {16, 127, 128, 128}, {16, 127, 384, 384}}},
    {"green", {384, 495, 128, 384}, 0x8030d030u, {{384, 384, 128, 383}, {384, 495, 128, 128}, {384, 495, 384, 384}}},
};

// The side of the map the fort stands on; east (high x) is the map as drawn.
// The others are that map turned about its centre, never mirrored.
enum class FortSide { east, west, north, south };

// Every side, in the order of the C interface's ZORV_FORT_* values.
inline constexpr FortSide FORT_SIDES[] = {FortSide::east, FortSide::west, FortSide::north, FortSide::south};

// "east", "west", "north" or "south".
constexpr const char* fort_side_name(FortSide side) {
  switch (side) {
    case FortSide::west:
      return "west";
    case FortSide::north:
      return "north";
    case FortSide::south:
      return "south";
    default:
      return "east";
  }
}

struct Column {
  int x, y;
  constexpr bool operator==(const Column&) const = default;
};

// Where column (x, y) of the map as drawn lies once the map is turned for
// side: west (511 - x, 511 - y), north (y, 511 - x) with the fort at low y,
// south (511 - y, x) with the fort at high y.
constexpr Column turn_column(int x, int y, FortSide side) {
  constexpr int last = 511;
  switch (side) {
    case FortSide::west:
      return {last - x, last - y};
    case FortSide::north:
      return {y, last - x};
    case FortSide::south:
      return {last - y, x};
    default:
      return {x, y};
  }
}

// The rectangle that the columns of rect cover once the map is turned for side.
constexpr Rect turn_rect(const Rect& rect, FortSide side) {
  const Column a = turn_column(rect.x0, rect.y0, side);
  const Column b = turn_column(rect.x1, rect.y1, side);
  return {a.x < b.x ? a.x : b.x, a.x < b.x ? b.x : a.x, a.y < b.y ? a.y : b.y, a.y < b.y ? b.y : a.y};
}

}  // namespace zorv
