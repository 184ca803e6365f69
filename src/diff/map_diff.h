// What changed between two maps: their solid voxels, and the colours of the
// voxels that show (solid with an air neighbour). How the files lay out their
// spans, and the colours they keep for hidden voxels, make no difference.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "picture/picture.h"
#include "vxl/vxl.h"

namespace zorv {

// Inclusive ranges of the changed voxels; z counts up from the bottom layer.
struct ChangeBox {
  int x_min = 0, x_max = 0;
  int y_min = 0, y_max = 0;
  int z_min = 0, z_max = 0;
};

// What changed in one column, as a picture of the change colours it.
enum ColumnChange : uint8_t {
  COLUMN_SAME = 0,
  COLUMN_MADE_SOLID = 1,  // some voxels air in the first map are solid in the second
  COLUMN_MADE_AIR = 2,    // and the other way
  COLUMN_RECOLOURED = 4,  // some exposed voxels, solid in both, changed colour
};

struct MapDiff {
  uint64_t differing_columns = 0;
  uint64_t made_solid = 0;   // voxels air in the first map, solid in the second
  uint64_t made_air = 0;     // voxels solid in the first map, air in the second
  uint64_t recoloured = 0;   // voxels solid and exposed in both, of another colour
  std::optional<ChangeBox> box;  // none when the maps are the same
  // The first differing column in file order (y, then x).
  int first_x = -1, first_y = -1;
  // Per column (index y * size_x + x), a mask of ColumnChange.
  std::vector<uint8_t> columns;

  bool same() const { return differing_columns == 0; }
};

// The maps must be of one size.
MapDiff diff_maps(const VxlMap& before, const VxlMap& after);

// A top view of the second map, faded, with the changed columns over it in
// full colour (green made solid, red made air, magenta both, yellow only
// recoloured) and a frame around the change so that a single voxel is found.
Picture render_diff_picture(const VxlMap& after, const MapDiff& diff);

}  // namespace zorv
