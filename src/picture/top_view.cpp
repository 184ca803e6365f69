#include <algorithm>
#include <bit>

#include "picture/picture.h"
#include "picture/voxel_colour.h"

namespace zorv {

namespace {

// Height above the bottom layer of the column's topmost solid voxel; -1 if it has none.
int column_height(const VxlMap& map, int x, int y) {
  const uint64_t solid = map.solid[map.column_index(x, y)];
  return solid ? VXL_HEIGHT - 1 - std::countr_zero(solid) : -1;
}

// Low ground darker than high ground, and a slope facing the light (top left)
// brighter than one facing away, so that relief shows in a flat picture.
double shade(const VxlMap& map, int x, int y, int height) {
  double factor = 0.7 + 0.3 * height / (VXL_HEIGHT - 1);
  if (x > 0 && y > 0) {
    const int lit_from = column_height(map, x - 1, y - 1);
    if (lit_from >= 0) factor += 0.04 * std::clamp(height - lit_from, -4, 4);
  }
  return factor;
}

}  // namespace

Picture render_top_view(const VxlMap& map) {
  Picture picture;
  picture.width = map.size_x;
  picture.height = map.size_y;
  picture.rgb.assign(size_t(picture.width) * size_t(picture.height) * 3, 0);
  for (int y = 0; y < map.size_y; ++y) {
    for (int x = 0; x < map.size_x; ++x) {
      const int height = column_height(map, x, y);
      if (height < 0) continue;  // nothing solid: left black
      const int column = map.column_index(x, y);
      const int top = VXL_HEIGHT - 1 - height;
      put_shaded(&picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3], voxel_colour(map, column, top),
                 shade(map, x, y, height));
    }
  }
  return picture;
}

}  // namespace zorv
