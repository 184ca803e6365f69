#include "picture/voxel_colour.h"

#include <algorithm>
#include <bit>

namespace zorv {

namespace {
constexpr uint32_t NO_COLOUR_GREY = 0x808080;
}

uint32_t voxel_colour(const VxlMap& map, int column, int z) {
  const uint64_t coloured = map.coloured[column];
  if ((coloured >> z) & 1) return map.colour_at(column, z);
  const uint64_t above = coloured & vxl_bits(0, z);
  if (above) return map.colour_at(column, 63 - std::countl_zero(above));
  const uint64_t below = coloured & vxl_bits(z + 1, VXL_HEIGHT);
  if (below) return map.colour_at(column, std::countr_zero(below));
  return NO_COLOUR_GREY;
}

void put_shaded(uint8_t* rgb, uint32_t colour, double factor) {
  for (int channel = 0; channel < 3; ++channel) {
    const int value = static_cast<int>((colour >> (16 - 8 * channel)) & 0xff);
    rgb[channel] = static_cast<uint8_t>(std::min(255, static_cast<int>(value * factor + 0.5)));
  }
}

}  // namespace zorv
