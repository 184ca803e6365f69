#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "map/map.h"
#include "support/test_support.h"

using namespace zorv;

namespace {

TEST(FillColumn, SetsAnInclusiveRunAndNothingElse) {
  clear_map();
  test_map().fill_column(3, 4, 0, 10, 0x80604020u);
  for (int z = 0; z <= 10; ++z) {
    EXPECT_TRUE(test_map().solid(3, 4, z));
    EXPECT_EQ(test_map().colour(3, 4, z), 0x80604020u);
  }
  for (int z = 11; z < 64; ++z) EXPECT_FALSE(test_map().solid(3, 4, z));
  EXPECT_EQ(test_map().solid_column(3, 4), 0x7ffu);
  EXPECT_EQ(test_map().top_solid(3, 4), 10);
}

// Each case fills column (10, 20) from a base of solid 0x80aaaaaa over z 30..39
// and names the voxels of that column that end solid; no other column changes.
struct FillCase {
  const char* name;
  int x, y, z0, z1;
  uint32_t colour;
  std::vector<std::pair<int, int>> solid_runs;  // the solid voxels afterwards
  uint32_t colour_of_run;    // colour of the voxels the call covered inside the column
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

const std::vector<FillCase> fill_cases = {
    {"reversed_run_changes_nothing", 10, 20, 5, 4, 0x80ffffffu, {{30, 39}}, 0},
    {"single_voxel", 10, 20, 7, 7, 0x80010101u, {{7, 7}, {30, 39}}, 0x80010101u},
    {"black_is_solid", 10, 20, 40, 45, 0x80000000u, {{30, 45}}, 0x80000000u},
    {"colour_zero_clears", 10, 20, 30, 39, 0, {}, 0},
    {"full_column", 10, 20, 0, 63, 0x80020202u, {{0, 63}}, 0x80020202u},
    // The guard: nothing is written outside the arrays.
    {"run_clipped_to_the_column", 10, 20, -5, 70, 0x80030303u, {{0, 63}}, 0x80030303u},
    {"run_wholly_below", 10, 20, -9, -1, 0x80040404u, {{30, 39}}, 0},
    {"run_wholly_above", 10, 20, 64, 90, 0x80040404u, {{30, 39}}, 0},
    {"x_outside", -1, 20, 0, 63, 0x80050505u, {{30, 39}}, 0},
    {"y_outside", 10, 512, 0, 63, 0x80050505u, {{30, 39}}, 0},
};

class FillColumnTest : public testing::TestWithParam<FillCase> {};

TEST_P(FillColumnTest, LeavesTheExpectedColumn) {
  const FillCase& c = GetParam();
  clear_map();
  test_map().fill_column(10, 20, 30, 39, 0x80aaaaaau);
  test_map().fill_column(c.x, c.y, c.z0, c.z1, c.colour);
  for (int z = 0; z < MAP_HEIGHT; ++z) {
    bool solid = false;
    for (const auto& [from, to] : c.solid_runs) solid = solid || (z >= from && z <= to);
    EXPECT_EQ(test_map().solid(10, 20, z), solid ? 1 : 0) << "z " << z;
    const bool covered = c.x == 10 && c.y == 20 && z >= c.z0 && z <= c.z1;
    const uint32_t colour = covered ? c.colour_of_run : (z >= 30 && z <= 39 ? 0x80aaaaaau : 0u);
    EXPECT_EQ(test_map().colour(10, 20, z), colour) << "z " << z;
  }
  int touched_columns = 0;
  for (int x = 0; x < MAP_SIZE_X; ++x)
    for (int y = 0; y < MAP_SIZE_Y; ++y) {
      bool touched = test_map().solid_column(x, y) != 0;
      for (int z = 0; z < MAP_HEIGHT; ++z) touched = touched || test_map().colour(x, y, z) != 0;
      touched_columns += touched ? 1 : 0;
    }
  EXPECT_LE(touched_columns, 1);
}

INSTANTIATE_TEST_SUITE_P(Runs, FillColumnTest, testing::ValuesIn(fill_cases),
                         [](const testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A column as plain cells, the meaning the map's compact columns must keep.
struct PlainColumn {
  bool solid[MAP_HEIGHT] = {};
  uint32_t colour[MAP_HEIGHT] = {};
  void fill(int z0, int z1, uint32_t c) {
    for (int z = std::max(z0, 0); z <= std::min(z1, MAP_HEIGHT - 1); ++z) {
      solid[z] = c != 0;
      colour[z] = c;
    }
  }
};

struct Fill {
  int z0, z1;
  uint32_t colour;
};

// Sequences that take a column through one, two and more colours and back,
// each checked voxel by voxel after every call.
const std::vector<std::vector<Fill>> fill_sequences = {
    {{0, 9, 0x80100000u}, {10, 12, 0x80200000u}},                        // two colours, air stays colour 0
    {{0, 63, 0x80100000u}, {5, 8, 0x80200000u}, {6, 7, 0x80300000u}},    // a third colour
    {{0, 63, 0x80100000u}, {5, 8, 0x80200000u}, {0, 63, 0x80300000u}},   // covered whole again
    {{0, 63, 0x80100000u}, {0, 40, 0x80200000u}, {41, 63, 0x80300000u}}, // the first colour gone
    {{0, 63, 0x80100000u}, {5, 8, 0x80200000u}, {5, 8, 0x80100000u}},    // the second colour gone
    {{0, 63, 0x80100000u}, {5, 8, 0x80200000u}, {20, 30, 0x80200000u}},  // the second colour grows
    {{0, 63, 0x80100000u}, {3, 3, 0}, {9, 9, 0x80200000u}, {3, 9, 0x80300000u}, {0, 63, 0}},
    {{0, 63, 0x80100000u}, {1, 1, 0x80200000u}, {2, 2, 0x80300000u}, {3, 3, 0x80400000u}, {1, 3, 0x80100000u}},
};

class FillSequenceTest : public testing::TestWithParam<std::vector<Fill>> {};

TEST_P(FillSequenceTest, ReadsAsPlainCells) {
  clear_map();
  PlainColumn plain;
  for (const Fill& f : GetParam()) {
    test_map().fill_column(7, 9, f.z0, f.z1, f.colour);
    plain.fill(f.z0, f.z1, f.colour);
    bool one_colour = true;
    for (int z = 0; z < MAP_HEIGHT; ++z) {
      ASSERT_EQ(test_map().solid(7, 9, z), plain.solid[z]) << "z " << z;
      ASSERT_EQ(test_map().colour(7, 9, z), plain.colour[z]) << "z " << z;
      one_colour = one_colour && plain.colour[z] == plain.colour[0];
    }
    EXPECT_EQ(test_map().single_colour(7, 9), one_colour ? std::optional<uint32_t>(plain.colour[0]) : std::nullopt);
  }
}

INSTANTIATE_TEST_SUITE_P(Colours, FillSequenceTest, testing::ValuesIn(fill_sequences));

TEST(MapColumns, SwapPaintAndCompareWholeColumns) {
  clear_map();
  test_map().fill_column(1, 2, 0, 5, 0x80100000u);
  test_map().fill_column(1, 2, 3, 3, 0x80200000u);
  test_map().fill_column(1, 2, 4, 4, 0x80300000u);
  Map copy = test_map();
  EXPECT_TRUE(copy == test_map());
  copy.swap_columns(1, 2, 500, 300);
  EXPECT_FALSE(copy == test_map());
  EXPECT_EQ(copy.colour(500, 300, 4), 0x80300000u);
  EXPECT_EQ(copy.top_solid(500, 300), 5);
  EXPECT_EQ(copy.top_solid(1, 2), -1);
  copy.swap_columns(1, 2, 500, 300);
  EXPECT_TRUE(copy == test_map());
  // Painting keeps which voxels are solid and gives them all one colour.
  copy.paint_column(1, 2, 0x80400000u);
  EXPECT_EQ(copy.solid_column(1, 2), 0x3fu);
  EXPECT_EQ(copy.colour(1, 2, 63), 0x80400000u);
  EXPECT_EQ(copy.single_colour(1, 2), 0x80400000u);
  copy.clear();
  EXPECT_TRUE(copy == Map());
}

}  // namespace
