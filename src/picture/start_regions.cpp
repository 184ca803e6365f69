#include <bit>

#include "picture/picture.h"
#include "vxl/fort_side.h"
#include "zorv/layout.hpp"

namespace zorv {

// The generator paints an outline's colour over every z of its columns; in the
// file that shows as every stored colour of those columns, so the map marked
// here is the one the same seed gives with the outlines painted. A turned map
// has them turned with it: they are marked where its fort's side puts them.
void mark_start_regions(VxlMap& map) {
  const bool full_size = map.size_x == VXL_DEFAULT_SIZE && map.size_y == VXL_DEFAULT_SIZE;
  const FortSide side = full_size ? find_fort_side(map).value_or(FortSide::east) : FortSide::east;
  for (const StartRegion& region : START_REGIONS) {
    for (const Rect& run : region.outline)
      for (int x = run.x0; x <= run.x1 && x < map.size_x; ++x)
        for (int y = run.y0; y <= run.y1 && y < map.size_y; ++y) {
          const Column turned = turn_column(x, y, side);
          const int column = map.column_index(turned.x, turned.y);
          const uint32_t first = map.colour_start[column], end = map.colour_start[column + 1];
          for (uint32_t at = first; at < end; ++at) map.colours[at] = region.outline_colour;
        }
  }
}

}  // namespace zorv
