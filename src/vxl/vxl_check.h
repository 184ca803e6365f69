// Things a well-formed map may still get wrong, as map makers look for them
// before they publish: holes in the bottom layer, floating pieces, and a start
// region with no ground above the bottom layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vxl/vxl.h"
#include "zorv/layout.hpp"

namespace zorv {


struct VxlWarnings {
  uint64_t columns_without_bottom = 0;
  int bottom_x = -1, bottom_y = -1;  // the first such column in file order

  uint64_t floating_voxels = 0;  // solid voxels with no face path to the bottom layer
  uint64_t floating_pieces = 0;
  int floating_x = -1, floating_y = -1, floating_z = -1;  // the first one, file z

  std::vector<std::string> flat_start_regions;  // names of regions with no ground above the bottom layer

  // Columns solid up to the top layer whose first span has an empty top colour
  // list (S = 0, E = 255): valid, but a widely used reader reads 256 colours there.
  uint64_t columns_with_empty_top_list = 0;
  int empty_top_x = -1, empty_top_y = -1;  // the first such column in file order

  bool any() const {
    return columns_without_bottom || floating_voxels || !flat_start_regions.empty() || columns_with_empty_top_list;
  }
};

// The start regions are looked for where a map made with its fort on that
// side has them (a file does not say how its map was turned).
VxlWarnings vxl_check(const VxlMap& map, FortSide side = FortSide::east);

// One line per kind of warning, without the file name.
std::vector<std::string> vxl_warning_texts(const VxlWarnings& warnings);

}  // namespace zorv
