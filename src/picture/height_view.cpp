#include <algorithm>
#include <array>

#include "picture/hill_shade.h"
#include "picture/picture.h"
#include "picture/voxel_colour.h"

namespace zorv {

namespace {

// A hypsometric land ramp, as printed maps tint heights: deep green lowland,
// light green, khaki, tan, then near-white peaks. Its lightness rises all the
// way up, so that higher always reads as lighter, in grey as well.
struct RampStop {
  double at;  // 0 = the lowest land (height 1), 1 = the top layer
  int r, g, b;
};
constexpr RampStop RAMP[] = {
    {0.00, 24, 84, 44}, {0.25, 86, 146, 70}, {0.50, 178, 184, 96}, {0.75, 206, 176, 140}, {1.00, 248, 246, 242},
};

uint32_t ramp_colour(double at) {
  const RampStop* upper = RAMP + 1;
  while (upper->at < at && upper + 1 < std::end(RAMP)) ++upper;
  const RampStop& lower = upper[-1];
  const double t = std::clamp((at - lower.at) / (upper->at - lower.at), 0.0, 1.0);
  const auto mix = [t](int a, int b) { return static_cast<uint32_t>(a + (b - a) * t + 0.5); };
  return mix(lower.r, upper->r) << 16 | mix(lower.g, upper->g) << 8 | mix(lower.b, upper->b);
}

std::array<uint32_t, VXL_HEIGHT> make_tints() {
  std::array<uint32_t, VXL_HEIGHT> tints{};
  tints[0] = HEIGHT_VIEW_WATER;
  for (int height = 1; height < VXL_HEIGHT; ++height) tints[height] = ramp_colour((height - 1) / double(VXL_HEIGHT - 2));
  return tints;
}

}  // namespace

uint32_t height_tint(int height) {
  static const std::array<uint32_t, VXL_HEIGHT> tints = make_tints();
  return tints[std::clamp(height, 0, VXL_HEIGHT - 1)];
}

Picture render_height_view(const VxlMap& map) {
  Picture picture;
  picture.width = map.size_x;
  picture.height = map.size_y;
  picture.rgb.assign(size_t(picture.width) * size_t(picture.height) * 3, 0);
  for (int y = 0; y < map.size_y; ++y)
    for (int x = 0; x < map.size_x; ++x) {
      const int height = vxl_column_height(map, x, y);
      if (height < 0) continue;  // nothing solid: left black
      uint8_t* pixel = &picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3];
      // Water lies flat: only land is shaded.
      put_shaded(pixel, height_tint(height), height == 0 ? 1.0 : hill_light(map, x, y, height));
    }
  return picture;
}

}  // namespace zorv
