#include "export/export.h"

namespace zorv {

// Runs of voxels of one colour are filled at once. A hidden voxel takes the
// colour the other exports give it; a stored colour of 0 (which a map would
// take for air) becomes black.
Map map_of_vxl(const VxlMap& vxl) {
  Map map;
  for (int y = 0; y < MAP_SIZE_Y; ++y)
    for (int x = 0; x < MAP_SIZE_X; ++x) {
      const int column = vxl.column_index(x, y);
      const uint64_t solid = vxl.solid[column];
      int run_start = -1;
      uint32_t run_colour = 0;
      for (int height = 0; height <= MAP_HEIGHT; ++height) {
        const int file_z = VXL_HEIGHT - 1 - height;
        const bool is_solid = height < MAP_HEIGHT && ((solid >> file_z) & 1);
        uint32_t colour = is_solid ? vxl_filled_colour(vxl, column, file_z) : 0;
        if (is_solid && colour == 0) colour = 0x80000000u;
        if (run_start >= 0 && colour != run_colour) {
          map.fill_column(x, y, run_start, height - 1, run_colour);
          run_start = -1;
        }
        if (is_solid && run_start < 0) run_start = height, run_colour = colour;
      }
    }
  return map;
}

}  // namespace zorv
