#include "python/bindings.h"

namespace zorv::python {

namespace {

// A map voxel of colour 0 is air, so a file's all-zero colour (black with a
// zero fourth byte) keeps its voxel solid as black with the fourth byte 1.
constexpr std::uint32_t ZERO_COLOUR_STAND_IN = 0x01000000u;

std::uint32_t voxel_colour(const VxlMap& file, int column, int file_z) {
  const std::uint32_t colour = vxl_filled_colour(file, column, file_z);
  return colour == 0 ? ZERO_COLOUR_STAND_IN : colour;
}

}  // namespace

void fill_map_from_vxl(const VxlMap& file, Map& map) {
  for (int y = 0; y < MAP_SIZE_Y; ++y)
    for (int x = 0; x < MAP_SIZE_X; ++x) {
      const int column = file.column_index(x, y);
      // The file counts z from the top layer down.
      const auto solid = [&](int z) { return ((file.solid[column] >> (MAP_HEIGHT - 1 - z)) & 1) != 0; };
      const auto colour = [&](int z) { return voxel_colour(file, column, MAP_HEIGHT - 1 - z); };
      // Runs of solid voxels of one colour, bottom up.
      for (int z = 0; z < MAP_HEIGHT; ++z) {
        if (!solid(z)) continue;
        const std::uint32_t run_colour = colour(z);
        const int bottom = z;
        while (z + 1 < MAP_HEIGHT && solid(z + 1) && colour(z + 1) == run_colour) ++z;
        map.fill_column(x, y, bottom, z, run_colour);
      }
    }
}

}  // namespace zorv::python
