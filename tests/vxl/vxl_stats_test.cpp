#include "vxl/vxl_stats.h"

#include <gtest/gtest.h>

#include <set>

#include "fixture.h"
#include "map/map.h"
#include "support/test_support.h"

namespace zorv {

namespace {

// The figures counted straight from the written arrays, flipped into file order.
TEST(VxlStats, FixtureFiguresMatchTheArrays) {
  TempDir dir;
  const VxlStats stats = vxl_stats(decode_or_fail(write_fixture_file(dir.file("fixture.vxl"))));
  flip_map_columns();
  uint64_t solid = 0, exposed = 0, empty = 0;
  std::set<uint32_t> distinct;
  std::array<uint64_t, 64> heights{};
  for (int x = 0; x < MAP_SIZE_X; ++x)
    for (int y = 0; y < MAP_SIZE_Y; ++y) {
      int top = -1;
      for (int z = 0; z < MAP_HEIGHT; ++z) {
        if (!test_map().solid(x, y, z)) continue;
        ++solid;
        if (top < 0) top = z;
        if (is_surface_voxel(test_map(), x, y, z)) {
          ++exposed;
          distinct.insert(test_map().colour(x, y, z));
        }
      }
      if (top < 0)
        ++empty;
      else
        ++heights[63 - top];
    }
  EXPECT_EQ(stats.columns, 262144u);
  EXPECT_EQ(stats.solid_voxels, solid);
  EXPECT_EQ(stats.stored_colours, exposed);
  EXPECT_EQ(stats.distinct_colours, distinct.size());
  EXPECT_EQ(stats.empty_columns, empty);
  EXPECT_EQ(stats.height_histogram, heights);
  // One span per column, two under the arm (68 columns) and the cube (36), in
  // the cave and the hole and their neighbours (5 + 5), and in the two pillar
  // columns whose sides open under the arm.
  EXPECT_EQ(stats.spans, 262144u + 68u + 36u + 5u + 5u + 2u);
}

// One meaning of a column's height for every reader: the top solid voxel's
// height above the bottom layer, -1 for a column with none (a heightmap
// writes that as 0, as it has no value for it).
TEST(ColumnHeight, IsTheTopSolidVoxelOrMinusOneForNone) {
  VxlMap map = vxl_empty_map(4, 1);
  map.solid[1] = uint64_t{1} << 63;                          // file z 63: the bottom layer
  map.solid[2] = (uint64_t{1} << 63) | (uint64_t{1} << 40);  // a voxel at height 23 over it
  map.solid[3] = 1;                                          // the top layer
  EXPECT_EQ(vxl_column_height(map, 0, 0), -1);
  EXPECT_EQ(vxl_column_height(map, 1, 0), 0);
  EXPECT_EQ(vxl_column_height(map, 2, 0), 23);
  EXPECT_EQ(vxl_column_height(map, 3, 0), 63);
}

}  // namespace

}  // namespace zorv
