#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "column_runs.h"
#include "fort/fort.h"
#include "map/map.h"
#include "random/noise.h"
#include "random/rng.h"
#include "support/test_support.h"

using namespace zorv;

namespace {

constexpr uint32_t DARK = 0x80404040u;
constexpr uint32_t MID = 0x80606060u;
// Stands for whatever the terrain left, so that every voxel the fort leaves
// alone can be told apart from one it clears.
constexpr uint32_t GROUND = 0x80123456u;

struct FixedColumn {
  int x;
  int y;
  std::vector<VoxelRun> runs;
};

TEST(FortLayout, CurtainGatesAndGatehouseLeaveTheirColumnsVoxelByVoxel) {
  const std::vector<FixedColumn> columns = {
      {398, 200, {{0, 5, DARK}, {6, 63, GROUND}}},  // no merlon in this row
      {398, 201, {{0, 9, DARK}, {10, 63, GROUND}}},
      {401, 142, {{0, 5, DARK}, {6, 63, GROUND}}},
      {400, 142, {{0, 9, DARK}, {10, 63, GROUND}}},
      // The gate cuts under a merlon, whose top stays.
      {498, 192, {{0, 0, DARK}, {1, 6, 0}, {7, 9, DARK}, {10, 63, GROUND}}},
      {498, 320, {{0, 0, DARK}, {1, 6, 0}, {7, 63, GROUND}}},
      {497, 192, {{0, 0, GROUND}, {1, 6, 0}, {7, 63, GROUND}}},
      {398, 256, {{0, 0, DARK}, {1, 2, MID}, {3, 6, 0}, {7, 11, MID}, {12, 63, GROUND}}},
      // The gatehouse covers a merlon.
      {398, 252, {{0, 0, DARK}, {1, 11, MID}, {12, 63, GROUND}}},
      {394, 256, {{0, 2, GROUND}, {3, 6, 0}, {7, 63, GROUND}}},
  };
  for (const uint32_t seed : {1u, 16u}) {
    clear_map();
    for (const FixedColumn& c : columns) test_map().fill_column(c.x, c.y, 0, 63, GROUND);
    test_stream().rand_seed(seed);
    build_fort(test_map(), test_stream());
    for (const FixedColumn& c : columns) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " at (" + std::to_string(c.x) + ", " +
                   std::to_string(c.y) + ")");
      EXPECT_EQ(column_runs(c.x, c.y), c.runs);
    }
  }
}

// Solid voxels, or colours, that the fort left outside the bounds it keeps to.
long count_cells_outside_the_fort() {
  long outside = 0;
  for (int x = 0; x < MAP_SIZE_X; ++x)
    for (int y = 0; y < MAP_SIZE_Y; ++y) {
      const bool inside_columns = x >= 394 && x <= 498 && y >= 142 && y <= 370;
      for (int z = 0; z < MAP_HEIGHT; ++z) {
        if ((test_map().solid(x, y, z) || test_map().colour(x, y, z)) && !(inside_columns && z <= 32)) ++outside;
      }
    }
  return outside;
}

// Doors in one outer wall of a hall, along x, as openings at mid room height.
int doors_in_wall_row(int y, int x0, int x1) {
  int doors = 0;
  for (int x = x0; x <= x1; ++x)
    if (!is_solid(x, y, 8) && is_solid(x - 1, y, 8)) ++doors;
  return doors;
}

// The keep's top tier is a one-column wall on x = b + 1 and c, y = d + 1 and
// e: nothing else of a hall stands at z = 26.
struct Box {
  int x0, y0, x1, y1;
  bool operator==(const Box&) const = default;
};

Box solid_bounds_at(int z, const Box& area) {
  Box found{area.x1, area.y1, area.x0, area.y0};
  for (int x = area.x0; x <= area.x1; ++x)
    for (int y = area.y0; y <= area.y1; ++y)
      if (is_solid(x, y, z)) {
        found.x0 = std::min(found.x0, x);
        found.x1 = std::max(found.x1, x);
        found.y0 = std::min(found.y0, y);
        found.y1 = std::max(found.y1, y);
      }
  return found;
}

std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "[" << b.x0 << ".." << b.x1 << "] x [" << b.y0 << ".." << b.y1 << "]";
}

TEST(FortLayout, SeedOnesHallsStandOnTheirPartitionLines) {
  clear_map();
  test_stream().rand_seed(1);
  build_fort(test_map(), test_stream());
  // b, c, d, e = 428, 441, 178, 184 and 430, 434, 317, 337.
  EXPECT_EQ(solid_bounds_at(26, {415, 157, 452, 208}), (Box{429, 179, 441, 184}));
  EXPECT_EQ(solid_bounds_at(26, {415, 305, 452, 356}), (Box{431, 318, 434, 337}));
  EXPECT_EQ(count_cells_outside_the_fort(), 0);
}

struct NarrowHall {
  uint32_t seed;
  const char* what;
};

// A first hall whose middle grid column leaves no room for a door gets none
// there, and nothing is drawn elsewhere in its place.
TEST(FortLayout, NarrowMiddleColumnGetsNoOuterDoors) {
  const std::vector<NarrowHall> halls = {
      {16, "b = 431, c = 434: an empty door range"},
      {82, "b = 431, c = 433: a reversed door range"},
      {186, "b = 433, c = 432: the partition lines crossed"},
  };
  for (const NarrowHall& hall : halls) {
    SCOPED_TRACE("seed " + std::to_string(hall.seed) + ", " + hall.what);
    clear_map();
    test_stream().rand_seed(hall.seed);
    build_fort(test_map(), test_stream());
    EXPECT_EQ(doors_in_wall_row(158, 416, 451), 2);
    EXPECT_EQ(doors_in_wall_row(207, 416, 451), 2);
    EXPECT_EQ(count_cells_outside_the_fort(), 0);
  }
  // The same walls of an ordinary hall have a door in each grid column.
  clear_map();
  test_stream().rand_seed(1);
  build_fort(test_map(), test_stream());
  EXPECT_EQ(doors_in_wall_row(158, 416, 451), 3);
  EXPECT_EQ(doors_in_wall_row(207, 416, 451), 3);
}

TEST(FortLayout, DrawCountStaysWithinItsBoundsOverManySeeds) {
  uint64_t fewest = UINT64_MAX;
  uint64_t most = 0;
  for (uint32_t seed = 1; seed <= 2000; ++seed) {
    test_stream().rand_seed(seed);
    build_fort(test_map(), test_stream());
    const uint64_t draws = test_stream().draws_since_seed();
    fewest = std::min(fewest, draws);
    most = std::max(most, draws);
  }
  EXPECT_GE(fewest, 154u);
  EXPECT_LE(most, 246u);
}

}  // namespace
