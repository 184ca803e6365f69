#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "map/map.h"
#include "support/test_support.h"

using namespace zorv;

namespace {

TEST(FillColumn, SetsAnInclusiveRunAndNothingElse) {
  clear_map();
  test_map().fill_column(3, 4, 0, 10, 0x80604020u);
  const int base = 3 * 32768 + 4 * 64;
  for (int z = 0; z <= 10; ++z) {
    EXPECT_EQ(test_map().solid_map()[base + z], 1);
    EXPECT_EQ(test_map().color_map()[base + z], 0x80604020u);
  }
  for (int z = 11; z < 64; ++z) EXPECT_EQ(test_map().solid_map()[base + z], 0);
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
    EXPECT_EQ(test_map().solid_map()[map_index(10, 20, z)], solid ? 1 : 0) << "z " << z;
    const bool covered = c.x == 10 && c.y == 20 && z >= c.z0 && z <= c.z1;
    const uint32_t colour = covered ? c.colour_of_run : (z >= 30 && z <= 39 ? 0x80aaaaaau : 0u);
    EXPECT_EQ(test_map().color_map()[map_index(10, 20, z)], colour) << "z " << z;
  }
  int touched_columns = 0;
  for (int column = 0; column < MAP_COLUMNS; ++column) {
    const uint8_t* solid = test_map().solid_map() + column * MAP_HEIGHT;
    const uint32_t* colour = test_map().color_map() + column * MAP_HEIGHT;
    bool touched = false;
    for (int z = 0; z < MAP_HEIGHT; ++z) touched = touched || solid[z] != 0 || colour[z] != 0;
    touched_columns += touched ? 1 : 0;
  }
  EXPECT_LE(touched_columns, 1);
}

INSTANTIATE_TEST_SUITE_P(Runs, FillColumnTest, testing::ValuesIn(fill_cases),
                         [](const testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

}  // namespace
