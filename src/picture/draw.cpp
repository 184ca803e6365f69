/*
 * Draws solid marks into a picture's three-byte pixels: a line is stamped as squares by fill_rect,
 * which clips its ranges before it calls put_pixel.
 */
#include "picture/draw.h"

#include <algorithm>
#include <cstdlib>

namespace zorv {

void put_pixel(Picture& picture, int x, int y, uint32_t rgb) {
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
  uint8_t* pixel = &picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3];
  pixel[0] = static_cast<uint8_t>(rgb >> 16);
  pixel[1] = static_cast<uint8_t>(rgb >> 8);
  pixel[2] = static_cast<uint8_t>(rgb);
}

void fill_rect(Picture& picture, int x0, int y0, int x1, int y1, uint32_t rgb) {
  for (int y = std::max(0, y0); y < std::min(picture.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(picture.width, x1); ++x) put_pixel(picture, x, y, rgb);
}

void draw_thick_line(Picture& picture, int x0, int y0, int x1, int y1, int radius, uint32_t rgb) {
  // Bresenham's walk, stamping a square at every step.
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int step_x = x0 < x1 ? 1 : -1, step_y = y0 < y1 ? 1 : -1;
  // The error term decides which axis moves, and both may move in one step. From (0, 0) to (2, 1)
  // it starts at 2 - 1 = 1, steps to (1, 1), then to (2, 1).
  int error = dx + dy;
  for (;;) {
    fill_rect(picture, x0 - radius, y0 - radius, x0 + radius + 1, y0 + radius + 1, rgb);
    // Tested after the stamp, so a line of one point still draws its square.
    if (x0 == x1 && y0 == y1) return;
    const int twice = 2 * error;
    if (twice >= dy) error += dy, x0 += step_x;
    if (twice <= dx) error += dx, y0 += step_y;
  }
}

}  // namespace zorv
