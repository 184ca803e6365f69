#include "picture/voxel_colour.h"

#include <algorithm>
#include <bit>

namespace zorv {

// The exports' rule for a voxel the file stores no colour for; pictures use
// only the colour's red, green and blue.
uint32_t voxel_colour(const VxlMap& map, int column, int z) { return vxl_filled_colour(map, column, z); }

void put_shaded(uint8_t* rgb, uint32_t colour, double factor) {
  for (int channel = 0; channel < 3; ++channel) {
    const int value = static_cast<int>((colour >> (16 - 8 * channel)) & 0xff);
    rgb[channel] = static_cast<uint8_t>(std::min(255, static_cast<int>(value * factor + 0.5)));
  }
}

}  // namespace zorv
