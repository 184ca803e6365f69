/*
 * Checks planting on a grid with a step of 6, where each visited point draws for density, an
 * offset, and then a tree or a bush. Scripted draws pin the outcome of single points, and seeded
 * runs check the number of draws, the zone left out and the bounds of the map. The tests share one
 * map, one stream and one set of fields, so each prepares the ground and the stream before
 * planting. The map holds no ground of its own here, which means that every solid voxel is part of
 * a plant.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "map/map.h"
#include "random/noise.h"
#include "random/rng.h"
#include "support/scripted_stream.h"
#include "support/test_support.h"
#include "terrain/terrain.h"
#include "vegetation/vegetation.h"

using namespace zorv;

namespace {

constexpr uint32_t TRUNK = 0x80604020u;
constexpr uint32_t CROWN = 0x80507040u;
constexpr uint32_t LARGE_BUSH = 0x80206020u;
constexpr uint32_t SMALL_BUSH = 0x80204020u;

// PASS is a draw that succeeds at the chance tests scripted here and FAIL one that does not. Cases
// that probe a limit use computed words instead.
constexpr uint32_t PASS = DRAW_ZERO;
constexpr uint32_t FAIL = DRAW_HIGHEST;

int field(int x, int y) { return x * 512 + y; }

// An inclusive run of voxels of one colour in one column.
struct VoxelRun {
  int x, y, z0, z1;
  uint32_t colour;
};

// Flat ground on which nothing can grow: every ground height is 1.
void barren_ground() {
  // Terrain and ground heights are set apart on purpose: the slope test reads the first and the
  // ground limits read the second, so a case can change one without disturbing the other.
  clear_map();
  std::fill(test_fields().terrain_height, test_fields().terrain_height + FIELD_SIZE, 10.0f);
  std::fill(test_fields().ground_height, test_fields().ground_height + FIELD_SIZE, 1);
}

// Four by four covers all the places a grid point can choose, since its offsets run from 0 to 3 in
// x and y.
void set_ground_block(int x, int y, int g) {
  for (int px = x; px < x + 4; ++px)
    for (int py = y; py < y + 4; ++py) test_fields().ground_height[field(px, py)] = g;
}

// Crown layers above its base, rows dy = -2..2, columns dx = -2..2.
const char* const CROWN_PICTURE[5] = {
    ".000.",
    "01210",
    "02320",
    "01210",
    ".000.",
};

// The trunk stops just below the crown so that no voxel is listed twice. tree(7, 8, 20, 23) has
// its trunk at z 21 to 22 and, with the digit 3 in the middle of the picture, its central crown
// column at z 23 to 26.
std::vector<VoxelRun> tree(int px, int py, int g, int crown_base) {
  std::vector<VoxelRun> runs = {{px, py, g + 1, crown_base - 1, TRUNK}};
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const char layers = CROWN_PICTURE[dy + 2][dx + 2];
      if (layers != '.') runs.push_back({px + dx, py + dy, crown_base, crown_base + (layers - '0'), CROWN});
    }
  return runs;
}

long long solid_voxel_count(const Map& map) {
  long long count = 0;
  for (int x = 0; x < MAP_SIZE_X; ++x)
    for (int y = 0; y < MAP_SIZE_Y; ++y) count += std::popcount(map.solid_column(x, y));
  // A column's solid voxels are the set bits of one word, so counting bits covers the whole height
  // at once.
  return count;
}

// The map holds exactly these runs: each voxel in them solid with its colour,
// and no other solid voxel anywhere.
void expect_map_holds_exactly(const std::vector<VoxelRun>& runs) {
  // Counts the voxels listed, so the runs must not overlap: a voxel in two runs would count twice
  // here but only once in the map.
  long long expected_solid = 0;
  for (const VoxelRun& r : runs)
    for (int z = r.z0; z <= r.z1; ++z) {
      ++expected_solid;
      EXPECT_EQ(test_map().solid(r.x, r.y, z), 1) << r.x << "," << r.y << "," << z;
      EXPECT_EQ(test_map().colour(r.x, r.y, z), r.colour) << r.x << "," << r.y << "," << z;
    }
  // With every listed voxel already found solid, equal totals leave no room for a solid voxel
  // elsewhere.
  EXPECT_EQ(solid_voxel_count(test_map()), expected_solid);
}

// The largest float s with s * s < 0.35, and the next float.
const float GENTLEST_REJECTED_SLOPE = std::nextafter(std::sqrt(0.35f), 0.0f) + 0x1p-24f;
// One float step below the constant above, which has to be defined first because this one is
// computed from it at start-up.
const float STEEPEST_ACCEPTED_SLOPE = std::nextafter(GENTLEST_REJECTED_SLOPE, 0.0f);

// One grid point scripted draw by draw. The words are those of grid point
// (6, 6), so their count is what its outcome draws; a marker bush at (6, 12)
// follows and only grows right if the point drew exactly that many.
struct ScriptedPoint {
  std::string name;
  std::vector<uint32_t> words;
  // A plain function pointer, so the lambdas cannot capture anything. It runs after barren_ground
  // and changes only what its case is about.
  void (*arrange)();
  std::vector<VoxelRun> grows;
};

// In order: density passes, both offsets are 0, the tree and the large bush fail, and the height
// word 1 gives a small bush three voxels high. On ground 10 that is z 11 to 13 at (6, 12).
const std::vector<uint32_t> MARKER_WORDS = {PASS, 0, 0, FAIL, FAIL, 1};
const VoxelRun MARKER_BUSH = {6, 12, 11, 13, SMALL_BUSH};

// Words are read as density, x offset, y offset, tree, bush size, then the heights, and a point
// that is refused reads no further. {PASS, 1, 2, FAIL, FAIL, 0} on ground 20 grows a small bush at
// (7, 8) from z 21 to 22, while a steep slope stops after the third word.
std::vector<ScriptedPoint> scripted_points() {
  // The density at x = 6 is 0.7, which makes the tree chance 0.525. The last word below each limit
  // and the word after it pin both sides of the comparison.
  const double d = vegetation_density(6);
  const uint32_t below_d = last_word_below(d);
  const uint32_t below_tree_chance = last_word_below(0.75 * d);
  const auto small_bush_at_7_8 = std::vector<VoxelRun>{{7, 8, 21, 22, SMALL_BUSH}};
  return {
      {"density draw fails", {FAIL}, [] { set_ground_block(6, 6, 20); }, {}},
      {"density draw just below d", {below_d, 1, 2, FAIL, FAIL, 0}, [] { test_fields().ground_height[field(7, 8)] = 20; },
       small_bush_at_7_8},
      {"density draw at the first word not below d", {below_d + 1}, [] { set_ground_block(6, 6, 20); }, {}},
      {"only the low two bits of the offsets count", {PASS, 0xFFFFFFFEu, 0xFFFFFFFDu, FAIL, FAIL, 0},
       [] { test_fields().ground_height[field(8, 7)] = 20; }, {{8, 7, 21, 22, SMALL_BUSH}}},
      {"ground rising forward in x is too steep", {PASS, 1, 2},
       [] {
         // Terrain rises from 10 to 11 towards x + 1, and a slope of 1 squared is well over 0.35.
         test_fields().ground_height[field(7, 8)] = 20;
         test_fields().terrain_height[field(8, 8)] = 11;
       },
       {}},
      {"ground falling backward in y is too steep", {PASS, 1, 2},
       [] {
         test_fields().ground_height[field(7, 8)] = 20;
         test_fields().terrain_height[field(7, 7)] = 9;
       },
       {}},
      {"backward in x and forward in y are not looked at", {PASS, 1, 2, FAIL, FAIL, 0},
       [] {
         test_fields().ground_height[field(7, 8)] = 20;
         test_fields().terrain_height[field(6, 8)] = 0;
         test_fields().terrain_height[field(7, 9)] = 0;
       },
       small_bush_at_7_8},
      {"slope just under the limit in x", {PASS, 1, 2, FAIL, FAIL, 0},
       [] {
         // The heights compared are set to 0 so that the difference is exactly the chosen float;
         // subtracting it from 10 would round it. An equal height at (7, 7) keeps the slope in y
         // at 0, leaving x alone to decide.
         test_fields().ground_height[field(7, 8)] = 20;
         test_fields().terrain_height[field(7, 8)] = 0;
         test_fields().terrain_height[field(7, 7)] = 0;
         test_fields().terrain_height[field(8, 8)] = -STEEPEST_ACCEPTED_SLOPE;
       },
       small_bush_at_7_8},
      {"slope just over the limit in x", {PASS, 1, 2},
       [] {
         test_fields().ground_height[field(7, 8)] = 20;
         test_fields().terrain_height[field(7, 8)] = 0;
         test_fields().terrain_height[field(7, 7)] = 0;
         test_fields().terrain_height[field(8, 8)] = -GENTLEST_REJECTED_SLOPE;
       },
       {}},
      {"slope just under the limit in y", {PASS, 1, 2, FAIL, FAIL, 0},
       [] {
         test_fields().ground_height[field(7, 8)] = 20;
         test_fields().terrain_height[field(7, 8)] = 0;
         test_fields().terrain_height[field(8, 8)] = 0;
         // The slope in y looks back to y - 1, so the raised height goes at (7, 7), while (8, 8)
         // stays level to keep x out of it.
         test_fields().terrain_height[field(7, 7)] = STEEPEST_ACCEPTED_SLOPE;
       },
       small_bush_at_7_8},
      {"ground 1 takes nothing", {PASS, 1, 2}, [] { test_fields().ground_height[field(7, 8)] = 1; }, {}},
      {"ground 59 takes nothing", {PASS, 1, 2}, [] { test_fields().ground_height[field(7, 8)] = 59; }, {}},
      {"ground 2 takes a bush", {PASS, 1, 2, FAIL, FAIL, 1}, [] { test_fields().ground_height[field(7, 8)] = 2; },
       {{7, 8, 3, 5, SMALL_BUSH}}},
      {"ground 58 spends the tree draw, then takes a large bush", {PASS, 1, 2, PASS, PASS, 0, 1, 1, 0},
       [] { test_fields().ground_height[field(7, 8)] = 58; },
       {{7, 8, 59, 60, LARGE_BUSH}, {8, 8, 59, 61, LARGE_BUSH}, {7, 9, 59, 61, LARGE_BUSH}, {8, 9, 59, 60, LARGE_BUSH}}},
      {"ground 56 spends the tree draw, then takes a small bush", {PASS, 1, 2, PASS, FAIL, 1},
       [] { test_fields().ground_height[field(7, 8)] = 56; }, {{7, 8, 57, 59, SMALL_BUSH}}},
      {"tree with c AND 4 set has its crown at g + 3", {PASS, 1, 2, PASS, 4},
       [] { test_fields().ground_height[field(7, 8)] = 20; }, tree(7, 8, 20, 23)},
      {"tree with c AND 4 clear has its crown at g + 4", {PASS, 1, 2, PASS, 0xFFFFFFFBu},
       [] { test_fields().ground_height[field(7, 8)] = 20; }, tree(7, 8, 20, 24)},
      {"tree on ground 55 reaches z = 62 and x, y = 4", {PASS, 0, 0, PASS, 0},
       [] { test_fields().ground_height[field(6, 6)] = 55; }, tree(6, 6, 55, 59)},
      {"tree draw just below 0.75 d", {PASS, 1, 2, below_tree_chance, 4}, [] { test_fields().ground_height[field(7, 8)] = 20; },
       tree(7, 8, 20, 23)},
      {"tree draw at 0.75 d fails, a bush draw below it passes",
       {PASS, 1, 2, below_tree_chance + 1, below_tree_chance, 0, 0, 0, 0},
       [] { test_fields().ground_height[field(7, 8)] = 20; },
       {{7, 8, 21, 22, LARGE_BUSH}, {8, 8, 21, 22, LARGE_BUSH}, {7, 9, 21, 22, LARGE_BUSH}, {8, 9, 21, 22, LARGE_BUSH}}},
      {"large bush on sloping ground starts every column at g + 1", {PASS, 1, 2, FAIL, PASS, 1, 0, 0, 1},
       [] {
         // The four columns stand on ground 20, 25, 15 and 22, yet all must start at 21, one above
         // the ground of the chosen place (7, 8).
         test_fields().ground_height[field(7, 8)] = 20;
         test_fields().ground_height[field(8, 8)] = 25;
         test_fields().ground_height[field(7, 9)] = 15;
         test_fields().ground_height[field(8, 9)] = 22;
         // Differences of about 0.4 and 0.3 give squares of 0.16 and 0.09, together 0.25, so the
         // slope is real but still under the limit of 0.35.
         test_fields().terrain_height[field(8, 8)] = 9.6f;
         test_fields().terrain_height[field(7, 7)] = 10.3f;
       },
       {{7, 8, 21, 23, LARGE_BUSH}, {8, 8, 21, 22, LARGE_BUSH}, {7, 9, 21, 22, LARGE_BUSH}, {8, 9, 21, 23, LARGE_BUSH}}},
  };
}

// The draws of every grid point visited on barren ground, from the outcome
// table: one for the density test, two more for the offsets when it passes.
uint64_t draws_on_barren_ground(uint32_t seed) {
  // Seeds and uses up the shared stream, so a caller must seed it again before planting.
  test_stream().rand_seed(seed);
  uint64_t draws = 0;
  int visited = 0;
  for (int x = 6; x <= 504; x += 6) {
    const double d = vegetation_density(x);
    for (int y = 6; y <= 504; y += 6) {
      if (x >= 384 && y >= 128 && y <= 384) continue;
      ++visited;
      // Counted before the comparison, because a point draws for density even where the density is
      // 0 and the draw cannot succeed.
      ++draws;
      if (test_stream().rand_float() < d) {
        test_stream().rand_u32();
        test_stream().rand_u32();
        draws += 2;
      }
    }
  }
  // The grid has 84 points each way. The zone left out spans x 384 to 504, 21 rows, and y 132 to
  // 384, 43 points each.
  EXPECT_EQ(visited, 84 * 84 - 21 * 43);
  return draws;
}

bool block_has_plant(int x, int y, int g) {
  for (int px = x; px < x + 4; ++px)
    for (int py = y; py < y + 4; ++py)
      for (int z = g + 1; z < MAP_HEIGHT; ++z)
        if (test_map().solid(px, py, z)) return true;
  return false;
}

}  // namespace

TEST(PlantVegetation, ScriptedGridPoints) {
  for (const ScriptedPoint& point : scripted_points()) {
    SCOPED_TRACE(point.name);
    barren_ground();
    point.arrange();
    // Set after the case's own changes. The marker is the only other point that can grow, since
    // the rest of the grid stands on ground 1.
    test_fields().ground_height[field(MARKER_BUSH.x, MARKER_BUSH.y)] = MARKER_BUSH.z0 - 1;
    std::vector<uint32_t> words = point.words;
    // The marker's words follow the point's directly. A point that reads one word too many or too
    // few shifts them, and the marker bush comes out wrong or missing.
    words.insert(words.end(), MARKER_WORDS.begin(), MARKER_WORDS.end());
    script_next_draws(words);
    plant_vegetation(test_map(), test_stream(), test_fields());
    std::vector<VoxelRun> expected = point.grows;
    expected.push_back(MARKER_BUSH);
    expect_map_holds_exactly(expected);
  }
}

TEST(PlantVegetation, SlopeLimitFloatsStraddleTheLimit) {
  // The product of two floats fits a double exactly, so this comparison is not blurred by
  // rounding.
  EXPECT_LT(double(STEEPEST_ACCEPTED_SLOPE) * STEEPEST_ACCEPTED_SLOPE, 0.35);
  EXPECT_GE(double(GENTLEST_REJECTED_SLOPE) * GENTLEST_REJECTED_SLOPE, 0.35);
}

TEST(VegetationDensity, PerRow) {
  struct Case {
    int x;
    double expected;
  };
  const std::vector<Case> cases = {
      {6, 0.7},
      {162, 0.7},
      {168, 0.6998457986329023},
      // These rows show that 1.55 is held as a float.
      {174, 0.69852326610090576},
      {300, 0.44530376046895975},
      {384, 0.18538245545961049},
      {492, 0.00023195633257269772},
      {498, 0.0},
      {504, 0.0},
  };
  // Compared for exact equality: a density off in its last bit could turn a draw at the limit and
  // shift every draw after it.
  for (const auto& c : cases) EXPECT_EQ(vegetation_density(c.x), c.expected) << c.x;
}

// Every visited grid point draws, also where the density is 0 (rows 498 and
// 504); the zone at high x draws nothing.
TEST(PlantVegetation, DrawsOnBarrenGroundFollowTheOutcomeTable) {
  for (uint32_t seed : {1u, 77u, 4000000000u}) {
    const uint64_t expected = draws_on_barren_ground(seed);
    barren_ground();
    // Working out the expected count has moved the shared stream, so it goes back to the seed
    // before planting.
    test_stream().rand_seed(seed);
    plant_vegetation(test_map(), test_stream(), test_fields());
    EXPECT_EQ(test_stream().draws_since_seed(), expected) << seed;
    EXPECT_EQ(solid_voxel_count(test_map()), 0) << seed;
  }
}

// Over many seeds, the grid points beside the zone grow plants on good
// ground; the zone and the rows of density 0 never do.
TEST(PlantVegetation, VisitedPointsBesideTheZoneAndNoneInIt) {
  struct Point {
    int x, y;
    bool visited;
  };
  // Plants from a visited block cannot spill into a block that must stay bare. A tree from (384,
  // 126) stands at y 129 at most and its crown reaches 131, one short of the block at 132.
  const std::vector<Point> points = {
      {384, 126, true},  {378, 198, true},  {378, 204, true},  {384, 390, true},  {378, 258, true},
      {384, 132, false}, {384, 384, false}, {390, 132, false}, {384, 258, false}, {432, 258, false},
      {498, 126, false}, {498, 390, false}, {504, 6, false},   {504, 504, false},
  };
  barren_ground();
  for (const Point& p : points) set_ground_block(p.x, p.y, 10);
  // The map is not cleared between seeds, so plants add up: a visited point needs to succeed once
  // in 40 runs, while the others must stay bare through all of them.
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    test_stream().rand_seed(seed);
    plant_vegetation(test_map(), test_stream(), test_fields());
  }
  for (const Point& p : points) EXPECT_EQ(block_has_plant(p.x, p.y, 10), p.visited) << p.x << "," << p.y;
}

TEST(PlantVegetation, EverythingStaysInsideTheMap) {
  struct Case {
    int ground;
    int highest_z;
  };
  // Ground 55 is the highest that takes a tree, whose crown may start at 59 and end at 62. Ground
  // 58 takes bushes only, up to three voxels high, so they end at 61.
  for (const Case& c : std::vector<Case>{{55, 62}, {58, 61}}) {
    barren_ground();
    std::fill(test_fields().ground_height, test_fields().ground_height + FIELD_SIZE, c.ground);
    test_stream().rand_seed(5);
    plant_vegetation(test_map(), test_stream(), test_fields());
    // Each bound starts at the opposite extreme, so the first solid voxel found replaces it.
    int low_xy = 511, high_xy = 0, low_z = 63, high_z = 0;
    for (int x = 0; x < MAP_SIZE_X; ++x)
      for (int y = 0; y < MAP_SIZE_Y; ++y)
        for (int z = 0; z < MAP_HEIGHT; ++z)
          if (test_map().solid(x, y, z)) {
            low_xy = std::min({low_xy, x, y});
            high_xy = std::max({high_xy, x, y});
            low_z = std::min(low_z, z);
            high_z = std::max(high_z, z);
          }
    // The first grid point is 6 and a crown reaches 2 back, giving 4. At the far end, 504 plus an
    // offset of 3 plus 2 gives 509.
    EXPECT_GE(low_xy, 4) << c.ground;
    EXPECT_LE(high_xy, 509) << c.ground;
    EXPECT_EQ(low_z, c.ground + 1) << c.ground;
    EXPECT_EQ(high_z, c.highest_z) << c.ground;
  }
}
