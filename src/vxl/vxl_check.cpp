#include "vxl/vxl_check.h"

#include <algorithm>
#include <cstdio>

#include "vxl/counted.h"

namespace zorv {

namespace {

constexpr uint64_t BOTTOM_LAYER = 1ull << (VXL_HEIGHT - 1);

// The voxels of `solid` joined to `seed` through vertical face neighbours
// within the column: a parallel-prefix fill towards both ends.
uint64_t fill_vertically(uint64_t seed, uint64_t solid) {
  uint64_t down = seed & solid, up = seed & solid;
  uint64_t pass_down = solid, pass_up = solid;
  for (int step = 1; step < 64; step *= 2) {
    down |= pass_down & (down << step);
    pass_down &= pass_down << step;
    up |= pass_up & (up >> step);
    pass_up &= pass_up >> step;
  }
  return down | up;
}

// Flood fill over whole columns: a column's reached voxels spread to the same
// voxels of its four side neighbours (no wrap), then along each column.
class Flood {
 public:
  explicit Flood(const VxlMap& map) : map_(map), reached_(map.solid.size(), 0) {}

  void spread(int column, uint64_t seed) {
    add(column, seed);
    while (!work_.empty()) {
      const int at = work_.back();
      work_.pop_back();
      const int x = at % map_.size_x, y = at / map_.size_x;
      const uint64_t from = reached_[at];
      if (x > 0) add(at - 1, from);
      if (x + 1 < map_.size_x) add(at + 1, from);
      if (y > 0) add(at - map_.size_x, from);
      if (y + 1 < map_.size_y) add(at + map_.size_x, from);
    }
  }

  uint64_t reached(int column) const { return reached_[column]; }

 private:
  void add(int column, uint64_t seed) {
    const uint64_t fresh = seed & map_.solid[column] & ~reached_[column];
    if (!fresh) return;
    reached_[column] |= fill_vertically(fresh, map_.solid[column]);
    work_.push_back(column);
  }

  const VxlMap& map_;
  std::vector<uint64_t> reached_;
  std::vector<int> work_;
};

void check_bottom(const VxlMap& map, VxlWarnings& warnings) {
  for (int column = 0; column < map.columns(); ++column) {
    if (map.solid[column] & BOTTOM_LAYER) continue;
    if (warnings.columns_without_bottom++ == 0) {
      warnings.bottom_x = column % map.size_x;
      warnings.bottom_y = column / map.size_x;
    }
  }
}

void check_floating(const VxlMap& map, VxlWarnings& warnings) {
  Flood flood(map);
  for (int column = 0; column < map.columns(); ++column) flood.spread(column, BOTTOM_LAYER);
  for (int column = 0; column < map.columns(); ++column)
    warnings.floating_voxels += std::popcount(map.solid[column] & ~flood.reached(column));
  if (!warnings.floating_voxels) return;
  // Each piece left over is flooded in turn, so the pieces can be counted.
  for (int column = 0; column < map.columns(); ++column) {
    for (;;) {
      const uint64_t left = map.solid[column] & ~flood.reached(column);
      if (!left) break;
      if (warnings.floating_pieces++ == 0) {
        warnings.floating_x = column % map.size_x;
        warnings.floating_y = column / map.size_x;
        warnings.floating_z = std::countr_zero(left);
      }
      flood.spread(column, left & (~left + 1));
    }
  }
}

// A region whose every column tops out at the bottom layer (or has no solid
// voxel at all) gives the players nothing to stand on but the floor.
void check_start_regions(const VxlMap& map, FortSide side, VxlWarnings& warnings) {
  for (const StartRegion& start : START_REGIONS) {
    const Rect region = turn_rect(start.area, side);
    if (region.x1 >= map.size_x || region.y1 >= map.size_y) continue;
    bool flat = true;
    for (int y = region.y0; y <= region.y1 && flat; ++y)
      for (int x = region.x0; x <= region.x1 && flat; ++x)
        flat = (map.solid[map.column_index(x, y)] & ~BOTTOM_LAYER) == 0;
    if (flat) warnings.flat_start_regions.push_back(start.name);
  }
}

// The first span of a column starts at the top layer (S = 0) exactly when its
// top voxel is solid; its top colour list is empty when that voxel stores no colour.
void check_empty_top_lists(const VxlMap& map, VxlWarnings& warnings) {
  for (int column = 0; column < map.columns(); ++column) {
    if (!(map.solid[column] & 1) || (map.coloured[column] & 1)) continue;
    if (warnings.columns_with_empty_top_list++ == 0) {
      warnings.empty_top_x = column % map.size_x;
      warnings.empty_top_y = column / map.size_x;
    }
  }
}

}  // namespace

VxlWarnings vxl_check(const VxlMap& map, FortSide side) {
  VxlWarnings warnings;
  check_bottom(map, warnings);
  check_floating(map, warnings);
  check_start_regions(map, side, warnings);
  check_empty_top_lists(map, warnings);
  return warnings;
}

std::vector<std::string> vxl_warning_texts(const VxlWarnings& warnings) {
  std::vector<std::string> texts;
  char where[128];
  if (warnings.columns_without_bottom) {
    std::snprintf(where, sizeof where, " (the first is column (%d, %d))", warnings.bottom_x, warnings.bottom_y);
    texts.push_back(counted(warnings.columns_without_bottom, "column") +
                    (warnings.columns_without_bottom == 1 ? " has" : " have") + " no solid bottom voxel" + where);
  }
  if (warnings.floating_voxels) {
    std::snprintf(where, sizeof where, " (the first is column (%d, %d), z = %d counted from the top)",
                  warnings.floating_x, warnings.floating_y, warnings.floating_z);
    texts.push_back(counted(warnings.floating_voxels, "solid voxel") + " in " +
                    counted(warnings.floating_pieces, "piece") + " " + is_or_are(warnings.floating_voxels) +
                    " not connected to the bottom layer" + where);
  }
  for (const std::string& name : warnings.flat_start_regions)
    texts.push_back("the " + name + " start region has no ground above the bottom layer");
  if (warnings.columns_with_empty_top_list) {
    std::snprintf(where, sizeof where, " (the first is column (%d, %d))", warnings.empty_top_x, warnings.empty_top_y);
    const uint64_t count = warnings.columns_with_empty_top_list;
    texts.push_back("portability: " + counted(count, "column") + (count == 1 ? " is" : " are") +
                    " solid up to the top layer with an empty top colour list (S = 0, E = 255), which a common "
                    "reader takes for 256 colours" + where);
  }
  return texts;
}

}  // namespace zorv
