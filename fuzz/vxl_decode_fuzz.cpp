// Feeds any bytes to the decoder as a map of 3 x 2 columns. A file that
// decodes must also survive re-encoding, the checks, the figures and both
// pictures; anything else must be refused with a fault, never a crash.
#include <cstdlib>

#include "picture/picture.h"
#include "vxl/vxl.h"
#include "vxl/vxl_check.h"
#include "vxl/vxl_stats.h"

namespace zorv {
namespace {

constexpr int SIZE_X = 3;
constexpr int SIZE_Y = 2;

void require(bool holds) {
  if (!holds) std::abort();
}

void expect_consistent(const VxlMap& map) {
  size_t colours = 0;
  for (int column = 0; column < map.columns(); ++column) {
    require((map.coloured[column] & ~map.solid[column]) == 0);
    require(map.colour_start[column] == colours);
    colours += static_cast<size_t>(std::popcount(map.coloured[column]));
  }
  require(map.colour_start[map.columns()] == colours && map.colours.size() == colours);
}

int exercise(const uint8_t* data, size_t size) {
  VxlMap map;
  VxlFault fault;
  if (!vxl_decode(data, size, SIZE_X, SIZE_Y, map, fault)) {
    require(!fault.what.empty() && fault.offset <= size);
    return 0;
  }
  require(size <= vxl_max_file_size(SIZE_X, SIZE_Y));
  expect_consistent(map);

  const std::vector<uint8_t> encoded = vxl_encode(map);
  VxlMap again;
  require(vxl_decode(encoded.data(), encoded.size(), SIZE_X, SIZE_Y, again, fault));
  require(again.solid == map.solid && again.coloured == map.coloured && again.colours == map.colours);
  require(vxl_encode(again) == encoded);

  const VxlWarnings warnings = vxl_check(map);
  require(warnings.floating_pieces <= warnings.floating_voxels);
  const VxlStats stats = vxl_stats(map);
  require(stats.stored_colours == map.colours.size());
  require(render_top_view(map).rgb.size() == size_t(SIZE_X * SIZE_Y * 3));
  render_iso_view(map);
  return 0;
}

}  // namespace
}  // namespace zorv

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return zorv::exercise(data, size); }
