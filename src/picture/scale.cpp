/*
 * Enlarges a picture by repeating pixels: each source row is widened once, then the widened row is
 * copied down to fill its block.
 */
#include <algorithm>

#include "picture/picture.h"

namespace zorv {

Picture scale_picture(const Picture& picture, int scale) {
  // Zero and negative scales also give an unchanged copy.
  if (scale <= 1) return picture;
  Picture scaled;
  scaled.width = picture.width * scale;
  scaled.height = picture.height * scale;
  scaled.rgb.resize(size_t(scaled.width) * size_t(scaled.height) * 3);
  const size_t row_bytes = size_t(scaled.width) * 3;
  for (int y = 0; y < picture.height; ++y) {
    uint8_t* row = &scaled.rgb[size_t(y) * size_t(scale) * row_bytes];
    const uint8_t* source = &picture.rgb[size_t(y) * size_t(picture.width) * 3];
    for (int x = 0; x < picture.width; ++x)
      for (int copy = 0; copy < scale; ++copy) std::copy_n(source + x * 3, 3, row + (size_t(x) * scale + copy) * 3);
    // Starts at 1 because row itself is copy 0, which must be complete by now.
    for (int copy = 1; copy < scale; ++copy) std::copy_n(row, row_bytes, row + size_t(copy) * row_bytes);
  }
  return scaled;
}

}  // namespace zorv
