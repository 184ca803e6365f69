#include "fort/fort.h"

namespace {

constexpr uint32_t DARK_GREY = 0x80404040u;
constexpr uint32_t MID_GREY = 0x80606060u;

}  // namespace

// A fixed curtain about the row y = 256 with random buildings inside; the
// terrain has levelled exactly the curtain's rectangle for it.
void build_fort() {
  draw_wall_ring(398, 142, 498, 370, 5, DARK_GREY);
  draw_battlements(398, 142, 498, 370, 9, DARK_GREY);
  // The gates keep the curtain's bottom voxel as their threshold.
  fill_box(497, 192, 498, 192, 1, 6, 0);
  fill_box(497, 320, 498, 320, 1, 6, 0);
  fill_box(396, 252, 400, 260, 1, 11, MID_GREY);  // gatehouse
  fill_box(394, 255, 402, 257, 3, 6, 0);          // its passage
  build_enclosure(416, 158, 450, 206, 0);
  build_enclosure(416, 306, 450, 354, 0);
  build_enclosure(432, 230, 486, 282, 1);
}
