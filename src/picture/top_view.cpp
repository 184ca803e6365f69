#include <algorithm>
#include <bit>
#include <cmath>

#include "picture/picture.h"
#include "picture/voxel_colour.h"

namespace zorv {

namespace {

// Height above the bottom layer of the column's topmost solid voxel; -1 if it has none.
int column_height(const VxlMap& map, int x, int y) {
  const uint64_t solid = map.solid[map.column_index(x, y)];
  return solid ? VXL_HEIGHT - 1 - std::countr_zero(solid) : -1;
}

// Hill shading: the ground's slope, from the heights of the four neighbours,
// lit from the top left (low x, low y) at 45 degrees; flat ground keeps its
// colour, slopes facing the light brighten and slopes facing away darken. Low
// ground is a little darker than high ground as well.
double shade(const VxlMap& map, int x, int y, int height) {
  const auto height_at = [&](int nx, int ny) {
    if (nx < 0 || ny < 0 || nx >= map.size_x || ny >= map.size_y) return height;
    const int h = column_height(map, nx, ny);
    return h < 0 ? 0 : h;
  };
  const double dz_dx = (height_at(x + 1, y) - height_at(x - 1, y)) / 2.0;
  const double dz_dy = (height_at(x, y + 1) - height_at(x, y - 1)) / 2.0;
  // The light comes from (-1, -1, sqrt 2) / 2; the surface normal is (-dz_dx, -dz_dy, 1).
  const double facing = (dz_dx + dz_dy + std::sqrt(2.0)) / 2.0 / std::sqrt(dz_dx * dz_dx + dz_dy * dz_dy + 1.0);
  const double lit = std::max(0.0, facing) / (std::sqrt(2.0) / 2.0);  // 1 on flat ground
  return (0.7 + 0.3 * height / (VXL_HEIGHT - 1)) * (0.35 + 0.65 * lit);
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
