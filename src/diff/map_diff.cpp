#include "diff/map_diff.h"

#include <algorithm>
#include <stdexcept>

namespace zorv {

namespace {

// The only reads of the maps' voxels, in the generator's terms: z = 0 is the
// bottom layer. A voxel's colour is the one it shows.
class Voxels {
 public:
  explicit Voxels(const VxlMap& map) : map_(map) {}
  int size_x() const { return map_.size_x; }
  int size_y() const { return map_.size_y; }
  bool solid(int x, int y, int z) const {
    return (map_.solid[map_.column_index(x, y)] >> file_z(z)) & 1;
  }
  uint32_t colour(int x, int y, int z) const { return vxl_filled_colour(map_, map_.column_index(x, y), file_z(z)); }

 private:
  static int file_z(int z) { return VXL_HEIGHT - 1 - z; }
  const VxlMap& map_;
};

// A solid voxel with a face neighbour of air inside the map; outside the map
// counts as solid, as the generator decides which colours to store.
bool exposed(const Voxels& map, int x, int y, int z) {
  const auto air = [&map](int nx, int ny, int nz) {
    return nx >= 0 && nx < map.size_x() && ny >= 0 && ny < map.size_y() && nz >= 0 && nz < VXL_HEIGHT &&
           !map.solid(nx, ny, nz);
  };
  return air(x - 1, y, z) || air(x + 1, y, z) || air(x, y - 1, z) || air(x, y + 1, z) || air(x, y, z - 1) ||
         air(x, y, z + 1);
}

void widen(std::optional<ChangeBox>& box, int x, int y, int z) {
  if (!box) {
    box = ChangeBox{x, x, y, y, z, z};
    return;
  }
  box->x_min = std::min(box->x_min, x), box->x_max = std::max(box->x_max, x);
  box->y_min = std::min(box->y_min, y), box->y_max = std::max(box->y_max, y);
  box->z_min = std::min(box->z_min, z), box->z_max = std::max(box->z_max, z);
}

// The change of one voxel, as a ColumnChange bit (COLUMN_SAME if none).
uint8_t voxel_change(const Voxels& before, const Voxels& after, int x, int y, int z) {
  const bool was_solid = before.solid(x, y, z);
  const bool is_solid = after.solid(x, y, z);
  if (was_solid != is_solid) return is_solid ? COLUMN_MADE_SOLID : COLUMN_MADE_AIR;
  if (!is_solid || !exposed(before, x, y, z) || !exposed(after, x, y, z)) return COLUMN_SAME;
  return before.colour(x, y, z) == after.colour(x, y, z) ? COLUMN_SAME : COLUMN_RECOLOURED;
}

}  // namespace

MapDiff diff_maps(const VxlMap& before_map, const VxlMap& after_map) {
  if (before_map.size_x != after_map.size_x || before_map.size_y != after_map.size_y)
    throw std::invalid_argument("diff_maps: the maps differ in size");
  const Voxels before(before_map), after(after_map);
  MapDiff diff;
  diff.columns.assign(static_cast<size_t>(before_map.columns()), COLUMN_SAME);
  for (int y = 0; y < before.size_y(); ++y)
    for (int x = 0; x < before.size_x(); ++x) {
      uint8_t& column = diff.columns[before_map.column_index(x, y)];
      for (int z = 0; z < VXL_HEIGHT; ++z) {
        const uint8_t change = voxel_change(before, after, x, y, z);
        if (change == COLUMN_SAME) continue;
        column |= change;
        diff.made_solid += change == COLUMN_MADE_SOLID;
        diff.made_air += change == COLUMN_MADE_AIR;
        diff.recoloured += change == COLUMN_RECOLOURED;
        widen(diff.box, x, y, z);
      }
      if (column == COLUMN_SAME) continue;
      if (diff.differing_columns++ == 0) diff.first_x = x, diff.first_y = y;
    }
  return diff;
}

}  // namespace zorv
