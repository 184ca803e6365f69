// The figures `zorvtool info` shows about a decoded map.
#pragma once

#include <array>
#include <cstdint>

#include "vxl/vxl.h"

namespace zorv {

struct VxlStats {
  uint64_t columns = 0;
  uint64_t spans = 0;
  uint64_t stored_colours = 0;
  uint64_t distinct_colours = 0;
  uint64_t solid_voxels = 0;
  uint64_t empty_columns = 0;  // no solid voxel at all, so no height
  // Columns by height: how many voxels the topmost solid voxel stands above
  // the bottom layer (0 = only the bottom layer).
  std::array<uint64_t, VXL_HEIGHT> height_histogram{};
};

VxlStats vxl_stats(const VxlMap& map);

}  // namespace zorv
