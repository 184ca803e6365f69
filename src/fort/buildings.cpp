#include "fort/fort.h"

namespace zorv {

namespace {

constexpr uint32_t LIGHT_GREY = 0x80808080u;
constexpr uint32_t TAN = 0x80c0a060u;
constexpr uint32_t STAIR_GREEN = 0x8060c060u;
constexpr uint32_t BLOCK_GREEN = 0x8060c020u;

// Top of the floor; rooms are open above it up to the roofs.
constexpr int32_t FLOOR_TOP = 5;

// Foundation and floor first, then the air above the floor, so whatever
// stood in the footprint is gone before the walls go up.
void build_shell(Map& map, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  fill_box(map, x0 - 1, y0 - 1, x1 + 2, y1 + 2, 0, 4, LIGHT_GREY);
  fill_box(map, x0, y0, x1 + 1, y1 + 1, 0, FLOOR_TOP, LIGHT_GREY);
  fill_box(map, x0, y0, x1 + 1, y1 + 1, FLOOR_TOP + 1, 32, 0);
  draw_wall_ring(map, x0, y0, x1 + 1, y1 + 1, 12, LIGHT_GREY);
  draw_wall_ring(map, x0 + 1, y0 + 1, x1, y1, 12, LIGHT_GREY);
}

// The 3 x 3 rooms of a hall. Boundary k carries a double wall on columns xs[k]
// and xs[k] + 1, so room i spans xs[i] + 2 .. xs[i + 1] - 1 (likewise in y).
struct HallGrid {
  int32_t xs[4];
  int32_t ys[4];
  int32_t mid_x[3];  // jittered centres where the beams of a room lie
  int32_t mid_y[3];
};

int32_t jittered_third(Random& random, int32_t near, int32_t far) {
  return (2 * near + far) / 3 + rand_range(random, -6, 6);
}

void draw_inner_walls(Map& map, const HallGrid& g) {
  const int32_t x0 = g.xs[0], x1 = g.xs[3], y0 = g.ys[0], y1 = g.ys[3];
  for (const int32_t y : {g.ys[1], g.ys[1] + 1, g.ys[2], g.ys[2] + 1})
    fill_line_x(map, x0, x1, y, FLOOR_TOP, 12, LIGHT_GREY);
  for (const int32_t x : {g.xs[1], g.xs[1] + 1, g.xs[2], g.xs[2] + 1})
    fill_line_y(map, x, y0, y1, FLOOR_TOP, 12, LIGHT_GREY);
}

// The test draw is made even when the door is certain. A segment too short
// for a two-column door gets none and spends no position draw: a position in
// an empty range would lie outside the wall, and possibly outside the map.
bool door_position(Random& random, int32_t percent, int32_t lo, int32_t hi, int32_t* position, int* narrow_doors) {
  const uint32_t test = random.rand_u32();
  if (test % 100 >= static_cast<uint32_t>(percent)) return false;
  if (hi < lo) {
    if (narrow_doors) ++*narrow_doors;
    return false;
  }
  *position = rand_range(random, lo, hi);
  return true;
}

void cut_doors(Map& map, Random& random, const HallGrid& g, int* narrow_doors) {
  for (int i = 0; i <= 3; ++i) {
    for (int j = 0; j <= 3; ++j) {
      int32_t at = 0;
      if (i < 3) {
        const int32_t percent = (j == 0 || j == 3) ? 100 : 70;
        if (door_position(random, percent, g.xs[i] + 2, g.xs[i + 1] - 2, &at, narrow_doors))
          fill_box(map, at, g.ys[j], at + 1, g.ys[j] + 1, FLOOR_TOP + 1, 10, 0);
      }
      if (j < 3) {
        const int32_t percent = (i == 0 || i == 3) ? 100 : 80;
        if (door_position(random, percent, g.ys[j] + 2, g.ys[j + 1] - 2, &at, narrow_doors))
          fill_box(map, g.xs[i], at, g.xs[i] + 1, at + 1, FLOOR_TOP + 1, 10, 0);
      }
    }
  }
}

void place_cell_centres(Random& random, HallGrid* g) {
  for (int k = 0; k <= 2; ++k) {
    g->mid_x[k] = rand_range(random, -3, 3) + (g->xs[k] + g->xs[k + 1]) / 2;
    g->mid_y[k] = rand_range(random, -3, 3) + (g->ys[k] + g->ys[k + 1]) / 2;
  }
}

// The centre room is left open: the keep stands over it.
void cover_rooms(Map& map, Random& random, const HallGrid& g) {
  for (int i = 0; i <= 2; ++i) {
    for (int j = 0; j <= 2; ++j) {
      if (i == 1 && j == 1) continue;
      if (random.rand_u32() % 100 < 40) {
        fill_box(map, g.xs[i], g.ys[j], g.xs[i + 1], g.ys[j + 1], 11, 12, LIGHT_GREY);
        continue;
      }
      const int32_t a = rand_range(random, -1, 0);
      const int32_t a2 = rand_range(random, -1, 0);
      const int32_t w = rand_range(random, 0, 1);
      const int32_t w2 = rand_range(random, 0, 1);
      fill_box(map, g.mid_x[i] + a, g.ys[j] + 2, g.mid_x[i] + w, g.ys[j + 1] - 1, 12, 12, TAN);
      fill_box(map, g.xs[i] + 2, g.mid_y[j] + a2, g.xs[i + 1] - 1, g.mid_y[j] + w2, 12, 12, TAN);
    }
  }
}

// A tower stepping in by one column at each stage, hollow over the centre
// room, with an upper floor that the stair cuts through.
void build_keep(Map& map, int32_t b, int32_t c, int32_t d, int32_t e) {
  fill_box(map, b - 2, d - 2, c + 3, e + 3, 12, 13, LIGHT_GREY);
  fill_box(map, b - 1, d - 1, c + 2, e + 2, 14, 16, LIGHT_GREY);
  fill_box(map, b, d, c + 1, e + 1, 17, 19, LIGHT_GREY);
  fill_box(map, b + 1, d + 1, c, e, 20, 28, LIGHT_GREY);
  fill_box(map, b + 2, d + 2, c - 1, e - 1, 10, 28, 0);
  fill_box(map, b + 1, d + 1, c, e, 21, 23, LIGHT_GREY);
}

void build_hall(Map& map, Random& random, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int* narrow_doors) {
  HallGrid g{};
  g.xs[0] = x0;
  g.xs[1] = jittered_third(random, x0, x1);
  g.xs[2] = jittered_third(random, x1, x0);
  g.ys[0] = y0;
  g.ys[1] = jittered_third(random, y0, y1);
  g.ys[2] = jittered_third(random, y1, y0);
  g.xs[3] = x1;
  g.ys[3] = y1;
  draw_inner_walls(map, g);
  cut_doors(map, random, g, narrow_doors);
  place_cell_centres(random, &g);
  cover_rooms(map, random, g);
  build_keep(map, g.xs[1], g.xs[2], g.ys[1], g.ys[2]);
  const int32_t stair_x = g.xs[1] - 1 + rand_range(random, 2, 5);
  draw_stair(map, stair_x, (y0 + y1) / 2, FLOOR_TOP, 23, 1, 0, STAIR_GREEN);
}

// (k + 0.5) / 4 of a span is a multiple of 1/8, exact in a double, so the
// truncation is the only rounding.
int32_t quarter_centre(int32_t jitter, int32_t start, int32_t span, int k) {
  return static_cast<int32_t>(jitter + (start + (k + 0.5) * 0.25 * span));
}

void build_courtyard(Map& map, Random& random, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int32_t w = x1 - x0;
  const int32_t h = y1 - y0;
  for (int i = 0; i <= 3; ++i) {
    for (int j = 0; j <= 3; ++j) {
      const int32_t py = quarter_centre(rand_range(random, -1, 1), y0, h, j);
      const int32_t px = quarter_centre(rand_range(random, -1, 1), x0, w, i);
      fill_block5(map, px, py, FLOOR_TOP + 1, BLOCK_GREEN);
    }
  }
  for (int k = 0; k <= 3; ++k) {
    const int32_t bx = quarter_centre(rand_range(random, -1, 1), x0, w, k);
    const int32_t by = quarter_centre(rand_range(random, -1, 1), y0, h, k);
    const int32_t bw = rand_range(random, 0, 1);
    fill_box(map, bx, y0 + 1, bx + bw, y1 + 1, 12, 12, TAN);
    const int32_t bw2 = rand_range(random, 0, 1);
    fill_box(map, x0 + 1, by, x1, by + bw2, 12, 12, TAN);
  }
}

}  // namespace

void build_enclosure(Map& map, Random& random, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int courtyard,
                     int* narrow_doors) {
  build_shell(map, x0, y0, x1, y1);
  if (courtyard)
    build_courtyard(map, random, x0, y0, x1, y1);
  else
    build_hall(map, random, x0, y0, x1, y1, narrow_doors);
}

}  // namespace zorv
