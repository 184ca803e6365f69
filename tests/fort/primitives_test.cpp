/*
 * Exercises the fort's drawing helpers one at a time on the shared test map, and its random range
 * helper on the shared stream. A test clears the map, may fill some ground, draws, and then
 * compares either the set of columns touched or the exact runs of voxels in a column. Map and
 * stream outlive each test, so every case has to clear or reseed before it draws. Ground of its
 * own colour tells voxels that were left alone from those that were drawn or cleared.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "column_runs.h"
#include "fort/fort.h"
#include "map/map.h"
#include "random/noise.h"
#include "random/rng.h"
#include "support/test_support.h"

using namespace zorv;

namespace {

// The three colours in this file differ from each other and from 0, so each run in a column shows
// which step wrote it.
constexpr uint32_t STONE = 0x80404040u;
constexpr uint32_t GROUND = 0x80123456u;

using Column = std::pair<int, int>;

// Columns with any solid voxel in a small corner of the map, where the
// line tests draw.
std::set<Column> solid_columns_near_origin() {
  std::set<Column> found;
  for (int x = 0; x < 24; ++x)
    for (int y = 0; y < 24; ++y)
      for (int z = 0; z < MAP_HEIGHT; ++z)
        if (is_solid(x, y, z)) {
          found.insert({x, y});
          // One solid voxel is enough to count the column, so the rest of its height is skipped.
          break;
        }
  return found;
}

// The drawing is stored as a function and not run while the table is built, because the map must
// be cleared just before each case.
struct LineCase {
  const char* name;
  std::function<void()> draw;
  std::set<Column> columns;
};

TEST(FortLines, DrawExactlyTheirColumns) {
  // Both ends of a line are included, so 7..7 draws one column and 5..4 draws none. A ring of zero
  // width folds into a single line, and a true ring leaves its middle column (3, 3) open.
  const std::vector<LineCase> cases = {
      {"empty x line", [] { fill_line_x(test_map(), 5, 4, 3, 0, 5, STONE); }, {}},
      {"one-column x line", [] { fill_line_x(test_map(), 7, 7, 3, 0, 5, STONE); }, {{7, 3}}},
      {"empty y line", [] { fill_line_y(test_map(), 3, 9, 8, 0, 5, STONE); }, {}},
      {"one-column y line", [] { fill_line_y(test_map(), 3, 9, 9, 0, 5, STONE); }, {{3, 9}}},
      {"x line", [] { fill_line_x(test_map(), 2, 4, 6, 0, 5, STONE); }, {{2, 6}, {3, 6}, {4, 6}}},
      {"y line", [] { fill_line_y(test_map(), 6, 2, 4, 0, 5, STONE); }, {{6, 2}, {6, 3}, {6, 4}}},
      {"ring of zero width",
       [] { draw_wall_ring(test_map(), 4, 2, 4, 5, 5, STONE); },
       {{4, 2}, {4, 3}, {4, 4}, {4, 5}}},
      {"ring",
       [] { draw_wall_ring(test_map(), 2, 2, 4, 4, 5, STONE); },
       {{2, 2}, {3, 2}, {4, 2}, {2, 3}, {4, 3}, {2, 4}, {3, 4}, {4, 4}}},
      {"empty box", [] { fill_box(test_map(), 3, 3, 2, 5, 0, 5, STONE); }, {}},
      {"block of 5 x 5", [] { fill_block5(test_map(), 10, 10, 6, STONE); },
       [] {
         // The block is given by its centre, so 10 reaches from 8 to 12 in both directions.
         std::set<Column> s;
         for (int x = 8; x <= 12; ++x)
           for (int y = 8; y <= 12; ++y) s.insert({x, y});
         return s;
       }()},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    clear_map();
    c.draw();
    EXPECT_EQ(solid_columns_near_origin(), c.columns);
  }
}

// Three layers go into one column: ground 0..20, stone over 4..6, then colour 0 over 10..12. Both
// ends of each range belong to it, and air cut into the ground must leave the ground on either
// side.
TEST(FortLines, FillFromZ0ToZ1AndClearWithColourZero) {
  clear_map();
  test_map().fill_column(3, 3, 0, 20, GROUND);
  fill_line_x(test_map(), 3, 3, 3, 4, 6, STONE);
  fill_box(test_map(), 3, 3, 3, 3, 10, 12, 0);
  EXPECT_EQ(column_runs(3, 3), (std::vector<VoxelRun>{{0, 3, GROUND},
                                                      {4, 6, STONE},
                                                      {7, 9, GROUND},
                                                      {10, 12, 0},
                                                      {13, 20, GROUND},
                                                      {21, 63, 0}}));
}

TEST(FortLines, BlockOf5IsFourVoxelsHigh) {
  clear_map();
  fill_block5(test_map(), 10, 10, 6, STONE);
  // Column (8, 12) is a corner of the block, so this also shows that the corners get the full
  // height of 6..9.
  EXPECT_EQ(column_runs(8, 12), (std::vector<VoxelRun>{{0, 5, 0}, {6, 9, STONE}, {10, 63, 0}}));
}

// The rows (or columns) of one side of the outline whose top voxel is raised.
std::set<int> raised_along_x(int y, int ztop) {
  // Only the merlons reach ztop, so solid voxels at that height give the pattern without the gaps.
  // The whole row is scanned, which would also catch a merlon beyond the corners.
  std::set<int> xs;
  for (int x = 0; x < MAP_SIZE_X; ++x)
    if (is_solid(x, y, ztop)) xs.insert(x);
  return xs;
}

std::set<int> raised_along_y(int x, int ztop) {
  std::set<int> ys;
  for (int y = 0; y < MAP_SIZE_Y; ++y)
    if (is_solid(x, y, ztop)) ys.insert(y);
  return ys;
}

// Works out the expected merlons by arithmetic on the coordinates, apart from the drawing code,
// and compares all four sides with them.
TEST(FortBattlements, TheCurtainsPatternRunsOnAroundTheCorners) {
  clear_map();
  draw_battlements(test_map(), 398, 142, 498, 370, 9, STONE);

  // The x sides start a group of three at x0; the y sides carry the count on
  // from 101, so their groups fall on y mod 10 = 1, 2, 3.
  std::set<int> along_x;
  for (int x = 398; x <= 498; ++x)
    if (x % 10 == 8 || x % 10 == 9 || x % 10 == 0) along_x.insert(x);
  // The x sides have 101 columns, so y = 142 is number 101 in the count and the second of its
  // group of three. That first group keeps only 142 and 143; the next starts at 151, number 110.
  std::set<int> along_y;
  for (int y = 142; y <= 370; ++y)
    if (y % 10 >= 1 && y % 10 <= 3) along_y.insert(y);
  // Guards the expectation itself: along x ten groups of three and a lone 498 make 31, along y 2 +
  // 22 * 3 make 68.
  ASSERT_EQ(along_x.size(), 31u);
  ASSERT_EQ(along_y.size(), 68u);
  EXPECT_EQ(*along_y.begin(), 142);
  EXPECT_EQ(*along_y.rbegin(), 363);

  EXPECT_EQ(raised_along_x(142, 9), along_x);
  EXPECT_EQ(raised_along_x(370, 9), along_x);
  // The corners at y = 370 stand by the x pass alone.
  std::set<int> side_y = along_y;
  side_y.insert(370);
  EXPECT_EQ(raised_along_y(398, 9), side_y);
  EXPECT_EQ(raised_along_y(498, 9), side_y);

  // A corner belongs to two sides, and must still be one plain column from z 0 to 9.
  for (const Column& corner :
       {Column{398, 142}, Column{498, 142}, Column{398, 370}, Column{498, 370}})
    EXPECT_EQ(column_runs(corner.first, corner.second),
              (std::vector<VoxelRun>{{0, 9, STONE}, {10, 63, 0}}));
  // Nothing but the merlons: the gaps and the inside stay air.
  EXPECT_EQ(column_runs(401, 142), (std::vector<VoxelRun>{{0, 63, 0}}));
  EXPECT_EQ(column_runs(450, 256), (std::vector<VoxelRun>{{0, 63, 0}}));
}

constexpr uint32_t STAIR = 0x8060c060u;

// A column of ground to show what a stair fills and what its headroom clears.
void fill_ground(int x0, int x1, int y0, int y1) { fill_box(test_map(), x0, y0, x1, y1, 0, 63, GROUND); }

// A stair starting at ztop 23 has its first step top at 22 and goes down 2 for each column, every
// step being four voxels thick. It ends at 6, the last top above zlow 5.
TEST(FortStair, NineStepsDownWithTheirHeadroom) {
  struct Step {
    int top;
    int bottom;
    int clear_to;
  };
  // The air above the first step is eight voxels high (23..30), above the second seven (21..27),
  // and above each later one six.
  const std::vector<Step> steps = {{22, 19, 30}, {20, 17, 27}, {18, 15, 24},
                                   {16, 13, 22}, {14, 11, 20}, {12, 9, 18},
                                   {10, 7, 16},  {8, 5, 14},   {6, 5, 12}};
  clear_map();
  // Ground is laid one column past the last step and one row to each side, so drawing too far
  // would show.
  fill_ground(100, 110, 49, 51);
  draw_stair(test_map(), 100, 50, 5, 23, 1, 0, STAIR);
  for (size_t s = 0; s < steps.size(); ++s) {
    const int x = 100 + static_cast<int>(s);
    SCOPED_TRACE("step at x = " + std::to_string(x));
    const Step& step = steps[s];
    EXPECT_EQ(column_runs(x, 50), (std::vector<VoxelRun>{{0, step.bottom - 1, GROUND},
                                                         {step.bottom, step.top, STAIR},
                                                         {step.top + 1, step.clear_to, 0},
                                                         {step.clear_to + 1, 63, GROUND}}));
    // A stair of half width 0 is one row wide and clears only its own row.
    EXPECT_EQ(column_runs(x, 49), (std::vector<VoxelRun>{{0, 63, GROUND}}));
    EXPECT_EQ(column_runs(x, 51), (std::vector<VoxelRun>{{0, 63, GROUND}}));
  }
  // The tenth step would have its top at 4, no longer above zlow, so this column stays untouched.
  EXPECT_EQ(column_runs(109, 50), (std::vector<VoxelRun>{{0, 63, GROUND}}));
}

TEST(FortStair, WideStepsClearHeadroomInTheCentreRowOnly) {
  clear_map();
  fill_ground(10, 10, 9, 11);
  draw_stair(test_map(), 10, 10, 5, 23, 1, 1, STAIR);
  // The side rows get the step itself, but the ground above it from 23 up stays, unlike in the
  // centre row.
  const std::vector<VoxelRun> side = {{0, 18, GROUND}, {19, 22, STAIR}, {23, 63, GROUND}};
  EXPECT_EQ(column_runs(10, 9), side);
  EXPECT_EQ(column_runs(10, 11), side);
  EXPECT_EQ(
      column_runs(10, 10),
      (std::vector<VoxelRun>{{0, 18, GROUND}, {19, 22, STAIR}, {23, 30, 0}, {31, 63, GROUND}}));
}

TEST(FortStair, StopsAtTheMapsEdgeAndDrawsNothingWithoutRoom) {
  struct Case {
    const char* name;
    int x;
    int zlow;
    int ztop;
    int dx;
    std::set<Column> columns;
  };
  // The first step's top is ztop - 1 and must be above zlow: ztop 6 gives 5 and draws nothing,
  // ztop 7 gives 6 and draws one step. At the edges the second step would stand at x = 512 or -1,
  // so the stair ends after the first.
  const std::vector<Case> cases = {
      {"top step at zlow", 5, 5, 6, 1, {}},
      {"top step below zlow", 5, 5, 3, 1, {}},
      {"one step, top just above zlow", 5, 5, 7, 1, {{5, 7}}},
      {"started at the high edge", 511, 5, 23, 1, {{511, 7}}},
      {"started at the low edge, going down x", 0, 5, 23, -1, {{0, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_map();
    draw_stair(test_map(), c.x, 7, c.zlow, c.ztop, c.dx, 0, STAIR);
    std::set<Column> drawn;
    // Looks only at row 7, near the starting points and at both ends of the map, so a step that
    // wrapped round to the opposite edge would be found.
    for (const int x : {0, 1, 2, 3, 4, 5, 6, 7, 8, 509, 510, 511})
      for (int z = 0; z < MAP_HEIGHT; ++z)
        if (is_solid(x, 7, z)) drawn.insert({x, 7});
    EXPECT_EQ(drawn, c.columns);
  }
}

// from_draw turns the raw draw into the expected result, so the test fixes the exact mapping and
// not just the range.
struct RangeCase {
  int32_t lo;
  int32_t hi;
  std::function<int32_t(uint32_t)> from_draw;
};

TEST(FortRandRange, SpendsOneWholeDrawOnEveryCall) {
  // Both bounds count, so -6..6 has 13 values: a raw draw of 20 leaves 7 and gives 1.
  const std::vector<RangeCase> cases = {
      {5, 5, [](uint32_t) { return 5; }},
      {0, 1, [](uint32_t r) { return static_cast<int32_t>(r & 1u); }},
      {-6, 6, [](uint32_t r) { return -6 + static_cast<int32_t>(r % 13u); }},
      {421, 433, [](uint32_t r) { return 421 + static_cast<int32_t>(r % 13u); }},
      // The full 32-bit range has no modulus that fits a word.
      {INT32_MIN, INT32_MAX, [](uint32_t r) { return static_cast<int32_t>(r ^ 0x80000000u); }},
      // Reversed ranges hold no value; they return lo and still spend a draw.
      {7, 6, [](uint32_t) { return 7; }},
      {7, 3, [](uint32_t) { return 7; }},
      {INT32_MAX, INT32_MIN, [](uint32_t) { return INT32_MAX; }},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
    // The same seed is used twice: first to record the raw draws, then to let rand_range consume
    // the identical sequence.
    test_stream().rand_seed(12345);
    std::vector<uint32_t> draws;
    for (int i = 0; i < 8; ++i) draws.push_back(test_stream().rand_u32());
    test_stream().rand_seed(12345);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(rand_range(test_stream(), c.lo, c.hi), c.from_draw(draws[static_cast<size_t>(i)]));
      // The count must rise by exactly one per call, even where the result is fixed, as for 5..5.
      // Otherwise all later draws from the stream would shift.
      EXPECT_EQ(test_stream().draws_since_seed(), static_cast<uint64_t>(i + 1));
    }
  }
}

}  // namespace
