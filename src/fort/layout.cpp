#include "zorv/layout.hpp"
#include "fort/fort.h"

namespace zorv {

namespace {

constexpr uint32_t DARK_GREY = 0x80404040u;
constexpr uint32_t MID_GREY = 0x80606060u;

}  // namespace

// A fixed curtain about the row y = 256 with random buildings inside. It
// stands well inside the site the terrain levelled (a wider rectangle, with
// a terraced floor), so the walls rise from flat ground.
void build_fort(Map& map, Random& random, int* narrow_doors) {
  constexpr Rect c = FORT_CURTAIN;
  draw_wall_ring(map, c.x0, c.y0, c.x1, c.y1, 5, DARK_GREY);
  draw_battlements(map, c.x0, c.y0, c.x1, c.y1, 9, DARK_GREY);
  // The gates keep the curtain's bottom voxel as their threshold.
  fill_box(map, 497, 192, 498, 192, 1, 6, 0);
  fill_box(map, 497, 320, 498, 320, 1, 6, 0);
  fill_box(map, 396, 252, 400, 260, 1, 11, MID_GREY);  // gatehouse
  fill_box(map, 394, 255, 402, 257, 3, 6, 0);          // its passage
  build_enclosure(map, random, 416, 158, 450, 206, 0, narrow_doors);
  build_enclosure(map, random, 416, 306, 450, 354, 0, narrow_doors);
  build_enclosure(map, random, 432, 230, 486, 282, 1, narrow_doors);
}

}  // namespace zorv
