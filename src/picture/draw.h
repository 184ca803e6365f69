// Plain drawing on a picture, clipped to it: the marks that views draw over a scene.
#pragma once

#include <cstdint>

#include "picture/picture.h"

namespace zorv {

// 0xRRGGBB
void put_pixel(Picture& picture, int x, int y, uint32_t rgb);
// The pixels x0 <= x < x1, y0 <= y < y1.
void fill_rect(Picture& picture, int x0, int y0, int x1, int y1, uint32_t rgb);
// A line from (x0, y0) to (x1, y1), each of its points a square of
// 2 * radius + 1 pixels.
void draw_thick_line(Picture& picture, int x0, int y0, int x1, int y1, int radius, uint32_t rgb);

}  // namespace zorv
