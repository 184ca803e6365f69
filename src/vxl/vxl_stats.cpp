/*
 * Gathers a decoded map's figures, counting distinct colours on a sorted copy so that the map's
 * own colour order stays as it is.
 */
#include "vxl/vxl_stats.h"

#include <algorithm>
#include <vector>

namespace zorv {

VxlStats vxl_stats(const VxlMap& map) {
  VxlStats stats;
  stats.columns = static_cast<uint64_t>(map.columns());
  stats.spans = map.spans;
  stats.stored_colours = map.colours.size();
  std::vector<uint32_t> sorted(map.colours);
  std::sort(sorted.begin(), sorted.end());
  stats.distinct_colours = static_cast<uint64_t>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
  for (uint64_t solid : map.solid) {
    stats.solid_voxels += std::popcount(solid);
    if (!solid) {
      ++stats.empty_columns;
      continue;
    }
    // Bit 0 is the top layer: a topmost voxel at z = 60 stands 63 - 60 = 3 above the bottom.
    const int top = std::countr_zero(solid);
    ++stats.height_histogram[VXL_HEIGHT - 1 - top];
  }
  return stats;
}

}  // namespace zorv
