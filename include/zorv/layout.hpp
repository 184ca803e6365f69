// Where things stand on every map: the fort's site at the high-x edge and the
// two start regions. The terrain, vegetation, fort and start-region outlines
// are drawn from these, and the tools read them to find the same places in a
// map file. Rectangles are inclusive at both ends, in map columns.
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
  unsigned outline_colour;
  // The outline: the side towards the map's centre and the sides along
  // y = 128 and y = 384, as painted, corners included where painted.
  Rect outline[3];
};

// Blue at low x, green at high x.
inline constexpr StartRegion START_REGIONS[2] = {
    {"blue", {16, 128, 128, 384}, 0x806060ffu, {{128, 128, 128, 383}, {16, 127, 128, 128}, {16, 127, 384, 384}}},
    {"green", {384, 495, 128, 384}, 0x8030d030u, {{384, 384, 128, 383}, {384, 495, 128, 128}, {384, 495, 384, 384}}},
};

}  // namespace zorv
