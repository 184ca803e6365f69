#include "picture/hill_shade.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zorv {

double hill_light(const VxlMap& map, int x, int y, int height) {
  const auto height_at = [&](int nx, int ny) {
    if (nx < 0 || ny < 0 || nx >= map.size_x || ny >= map.size_y) return height;
    const int h = vxl_column_height(map, nx, ny);
    return h < 0 ? 0 : h;
  };
  const double dz_dx = (height_at(x + 1, y) - height_at(x - 1, y)) / 2.0;
  const double dz_dy = (height_at(x, y + 1) - height_at(x, y - 1)) / 2.0;
  // The light comes from (-1, -1, sqrt 2) / 2; the surface normal is (-dz_dx, -dz_dy, 1).
  const double facing = (dz_dx + dz_dy + std::sqrt(2.0)) / 2.0 / std::sqrt(dz_dx * dz_dx + dz_dy * dz_dy + 1.0);
  const double lit = std::max(0.0, facing) / (std::sqrt(2.0) / 2.0);  // 1 on flat ground
  return 0.35 + 0.65 * lit;
}

}  // namespace zorv
