#include <algorithm>

#include "fort/fort.h"

namespace zorv {

// The primitives read nothing of the map and pass coordinates through
// unclipped: the fort's fixed layout keeps them inside, and fill_column guards
// the arrays in any case.

void fill_line_x(Map& map, int32_t x0, int32_t x1, int32_t y, int32_t z0, int32_t z1, uint32_t colour) {
  for (int32_t x = x0; x <= x1; ++x) map.fill_column(x, y, z0, z1, colour);
}

void fill_line_y(Map& map, int32_t x, int32_t y0, int32_t y1, int32_t z0, int32_t z1, uint32_t colour) {
  for (int32_t y = y0; y <= y1; ++y) map.fill_column(x, y, z0, z1, colour);
}

void draw_wall_ring(Map& map, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t ztop, uint32_t colour) {
  fill_line_x(map, x0, x1, y0, 0, ztop, colour);
  fill_line_x(map, x0, x1, y1, 0, ztop, colour);
  fill_line_y(map, x0, y0, y1, 0, ztop, colour);
  fill_line_y(map, x1, y0, y1, 0, ztop, colour);
}

void draw_battlements(Map& map, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t ztop, uint32_t colour) {
  // One count runs on from the sides along x into the sides along y, so the
  // y sides carry on the pattern rather than starting a fresh group.
  int32_t k = 0;
  for (int32_t x = x0; x <= x1; ++x, ++k) {
    if (k % 10 < 3) {
      map.fill_column(x, y0, 0, ztop, colour);
      map.fill_column(x, y1, 0, ztop, colour);
    }
  }
  for (int32_t y = y0; y <= y1; ++y, ++k) {
    if (k % 10 < 3) {
      map.fill_column(x0, y, 0, ztop, colour);
      map.fill_column(x1, y, 0, ztop, colour);
    }
  }
}

void fill_box(Map& map, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z0, int32_t z1, uint32_t colour) {
  for (int32_t x = x0; x <= x1; ++x)
    for (int32_t y = y0; y <= y1; ++y) map.fill_column(x, y, z0, z1, colour);
}

void fill_block5(Map& map, int32_t x, int32_t y, int32_t z, uint32_t colour) {
  fill_box(map, x - 2, y - 2, x + 2, y + 2, z, z + 3, colour);
}

void draw_stair(Map& map, int32_t x, int32_t y, int32_t zlow, int32_t ztop, int32_t dx, int32_t half_width,
                uint32_t colour) {
  int32_t z = ztop - 1;
  // The first steps get more headroom so the climb out of the keep stays open.
  int32_t head = 8;
  while (z > zlow) {
    for (int32_t i = -half_width; i <= half_width; ++i) map.fill_column(x, y + i, std::max(z - 3, zlow), z, colour);
    map.fill_column(x, y, z + 1, z + head, 0);
    head = std::max(head - 1, 6);
    x += dx;
    z -= 2;
    // The start column is the caller's; only the moves are kept on the map.
    if (x >= MAP_SIZE_X || x < 0) break;
  }
}

int32_t rand_range(Random& random, int32_t lo, int32_t hi) {
  const uint32_t r = random.rand_u32();
  // An empty range still spends its draw, so the stream after it does not
  // depend on how the caller's range came out.
  if (hi < lo) return lo;
  const uint32_t size = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;
  // size 0 is the full 32-bit range, where every draw is already a remainder.
  const uint32_t offset = size == 0 ? r : r % size;
  return static_cast<int32_t>(static_cast<uint32_t>(lo) + offset);
}

}  // namespace zorv
