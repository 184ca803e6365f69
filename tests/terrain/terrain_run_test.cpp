/*
 * Pins the terrain stage bit for bit, by the heights after each step for seed 1, by the hash of
 * the written map, and by comparing the grouped loops with the same steps run singly. The steps
 * work in place on shared fields and draw from one random stream, so their order and their number
 * of draws are part of the result. Tests that start a run seed the stream first, which makes them
 * independent of what ran before.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "map/map.h"
#include "random/noise.h"
#include "random/rng.h"
#include "support/test_support.h"
#include "terrain/terrain.h"
#include "threads/worker_threads.h"

using namespace zorv;

namespace {

// The third and fourth columns are the ones step 7 changes, the fort site; the other three keep
// their bits through that step.
constexpr std::array<std::array<int, 2>, 5> SAMPLE_COLUMNS = {{{0, 0}, {100, 200}, {383, 200}, {450, 256}, {511, 511}}};

constexpr const char* SEED_1_TERRAIN_SHA256 = "ad970dd4dfd440b7f22797625f268a8a30a274a11055f404b801954474959df1";

// Compares the float's bits rather than its value, so a difference in the last place fails and no
// tolerance can hide it.
uint32_t height_bits(int x, int y) { return std::bit_cast<uint32_t>(test_fields().terrain_height[x * 512 + y]); }

// The steps are cumulative: each one starts from the fields and the stream position left by the
// one before, so the first failing step is the place to look and later failures may only follow
// from it.
TEST(TerrainStage, Seed1HeightsAfterEachStep) {
  struct Step {
    const char* after;
    std::function<void()> run;
    std::array<uint32_t, 5> bits;
  };
  const std::vector<Step> steps = {
      {"2", [] { discard_first_draw(test_stream()); lay_first_relief(test_fields(), test_stream()); },
       {0x41200000, 0x4111bfc6, 0x411642de, 0x41239699, 0x411ef556}},
      {"3", [] { stack_octaves(test_fields(), test_stream()); }, {0x41f01632, 0x41f968cb, 0x41e5d1f7, 0x41de1c4a, 0x41ed180a}},
      {"5", [] { lay_second_relief(test_fields(), test_stream()); settle_reliefs(test_fields()); },
       {0x4122ee86, 0x413593b8, 0x410e6610, 0x40fdf56c, 0x411cf236}},
      {"6", [] { blend_relief(test_fields()); }, {0x41297f4d, 0x414d93b8, 0x40c01130, 0x40f3f904, 0x41226133}},
      {"7", [] { mark_fort_site(test_fields()); level_fort_site(test_fields()); terrace_fort_floor(test_fields()); },
       {0x41297f4d, 0x414d93b8, 0x3f37c402, 0x40400000, 0x41226133}},
      {"8", [] { roughen_low_ground(test_fields(), test_stream()); }, {0x412983cc, 0x414c0938, 0x3fc989b0, 0x4033aef4, 0x41217514}},
      {"10", [] { build_ground_columns(test_map(), test_fields()); add_color_detail(test_fields(), test_stream()); },
       {0x413c3c5d, 0x415f719c, 0x401df582, 0x4087a35b, 0x4135a6c8}},
  };
  test_stream().rand_seed(1);
  for (const Step& step : steps) {
    step.run();
    for (size_t i = 0; i < SAMPLE_COLUMNS.size(); ++i) {
      const auto [x, y] = SAMPLE_COLUMNS[i];
      EXPECT_EQ(height_bits(x, y), step.bits[i]) << "after step " << step.after << " at (" << x << ", " << y << ")";
    }
  }
  color_ground_columns(test_map(), test_fields());

  // Ground heights are taken before add_color_detail raises the terrain, so they match the heights
  // after step 8. At (100, 200) that height is about 12.75, giving 12, although the detail then
  // lifts the field to about 13.96.
  const std::array<int, 5> ground = {10, 12, 1, 2, 10};
  const std::array<uint32_t, 5> colours = {0x8099a380, 0x808f967f, 0x804e553b, 0x807f8e5c, 0x8098a27f};
  for (size_t i = 0; i < SAMPLE_COLUMNS.size(); ++i) {
    const auto [x, y] = SAMPLE_COLUMNS[i];
    EXPECT_EQ(test_fields().ground_height[x * 512 + y], ground[i]) << "(" << x << ", " << y << ")";
    EXPECT_EQ(test_map().colour(x, y, 0), colours[i]) << "(" << x << ", " << y << ")";
  }
}

TEST(TerrainStage, EveryColumnIsOneTerrainColour) {
  test_stream().rand_seed(1);
  generate_terrain(test_map(), test_stream(), test_fields());
  for (int x = 0; x < MAP_SIZE_X; ++x)
    for (int y = 0; y < MAP_SIZE_Y; ++y) {
      // An empty result means the column holds more than one colour, so it has to be ruled out
      // before the value is read.
      const std::optional<uint32_t> colour = test_map().single_colour(x, y);
      ASSERT_TRUE(colour) << "column " << x << ", " << y;
      ASSERT_EQ(*colour >> 24, 0x80u) << "column " << x << ", " << y;
    }
}

// A copy of one run's results. The fields and the map are shared, so the next run overwrites them
// and two runs can be compared only through copies.
struct Terrain {
  std::vector<float> height;
  std::vector<int32_t> ground;
  std::string file_hash;
  long long file_bytes;
  int corner_distance;  // (0, 0) lies far from the fort site
};

Terrain terrain_of(uint32_t seed, const TempDir& dir) {
  test_stream().rand_seed(seed);
  generate_terrain(test_map(), test_stream(), test_fields());
  Terrain t{{test_fields().terrain_height, test_fields().terrain_height + FIELD_SIZE},
            {test_fields().ground_height, test_fields().ground_height + FIELD_SIZE},
            {},
            0,
            test_fields().fort_distance[0]};
  const std::string path = dir.file("terrain-" + std::to_string(seed) + ".vxl");
  // EXPECT rather than ASSERT, since googletest's ASSERT macros can be used only in functions that
  // return void.
  EXPECT_TRUE(write_test_map(path.c_str()));
  t.file_hash = sha256_of_file(path);
  t.file_bytes = file_size(path);
  return t;
}

TEST(TerrainStage, Seed1TerrainFileMatchesTheReference) {
  TempDir dir;
  const Terrain t = terrain_of(1, dir);
  EXPECT_EQ(t.file_bytes, 2097748);
  EXPECT_EQ(t.file_hash, SEED_1_TERRAIN_SHA256);
}

// Runs seed 1, then a different seed, then seed 1 again, so anything the middle run leaves behind
// in the shared fields or map would show as a difference.
TEST(TerrainStage, RepeatsItsMapLaterInTheSameProcess) {
  TempDir dir;
  const Terrain first = terrain_of(1, dir);
  const Terrain other = terrain_of(424242, dir);
  const Terrain again = terrain_of(1, dir);
  EXPECT_NE(other.file_hash, first.file_hash);
  for (const Terrain* t : {&first, &other, &again}) EXPECT_EQ(t->corner_distance, 255);
  EXPECT_TRUE(again.height == first.height);
  EXPECT_TRUE(again.ground == first.ground);
  EXPECT_EQ(again.file_hash, first.file_hash);
  // Earlier tests in this process may have run the stage already: pin the
  // first run too, so a stale fort mask cannot make both runs equally wrong.
  EXPECT_EQ(first.file_hash, SEED_1_TERRAIN_SHA256);
}

// generate_terrain and shape_ground run the steps grouped into a few loops;
// every field and every draw must come out as the steps run one by one give them.
void run_steps_one_by_one(Map& map, TerrainFields& fields, Random& random, double relief, int sea, bool whole) {
  // This order is the reference that the grouped loops must reproduce. The calls that take the
  // random stream must keep their places, since moving one would hand its draws to another step.
  discard_first_draw(random);
  lay_first_relief(fields, random);
  stack_octaves(fields, random);
  lay_second_relief(fields, random);
  settle_reliefs(fields);
  blend_relief(fields);
  mark_fort_site(fields);
  level_fort_site(fields);
  terrace_fort_floor(fields);
  roughen_low_ground(fields, random);
  // At the neutral values, relief 1 and sea 0, the scaling steps are not run at all.
  if (relief != 1) scale_relief(fields, relief);
  if (sea != 0) lower_for_sea(fields, sea);
  // Shaping the ground alone ends here, so the map stays untouched and the draws of
  // add_color_detail are not made.
  if (!whole) {
    set_ground_heights(fields);
    return;
  }
  build_ground_columns(map, fields);
  add_color_detail(fields, random);
  color_ground_columns(map, fields);
}

bool same_fields(const TerrainFields& a, const TerrainFields& b) {
  // The parameters are references to arrays, so sizeof x is the size of the whole array and not of
  // a pointer. Comparing bytes also tells 0.0 from -0.0.
  const auto same = [](const auto& x, const auto& y) { return std::memcmp(x, y, sizeof x) == 0; };
  return same(a.terrain_height, b.terrain_height) && same(a.ground_height, b.ground_height) &&
         same(a.fort_distance, b.fort_distance) && same(a.aux_field, b.aux_field) &&
         same(a.layer_field, b.layer_field);
}

TEST(TerrainStage, GroupedStepsEqualTheStepsOneByOne) {
  struct Case {
    uint32_t seed;
    double relief;
    int sea;
    bool whole;  // generate_terrain, else shape_ground
  };
  const Case cases[] = {{1, 1, 0, true}, {77, 1, 0, true}, {5, 2.5, 0, true}, {6, 0.5, 12, true},
                        {1, 1, 0, false}, {8, 4, 32, false}};
  const auto grouped = make_terrain_fields();
  Map grouped_map;
  Random grouped_stream(0);
  // A WorkerThreads guard never exceeds the caller's OpenMP count, so the count is raised to 8 to
  // let the largest share take effect on any machine, and put back at the end.
  const int callers_threads = omp_get_max_threads();
  omp_set_num_threads(8);
  for (const Case& c : cases) {
    // One reference run per case serves all the thread counts. It happens outside any
    // WorkerThreads guard, and its results must stay in the shared fields, map and stream until
    // the inner loop is done.
    test_stream().rand_seed(c.seed);
    test_map().clear();
    run_steps_one_by_one(test_map(), test_fields(), test_stream(), c.relief, c.sea, c.whole);
    // The grouped loops share their rows out among the threads, and the
    // colours of each chunk's first row wait for the chunk before it.
    for (int threads : {1, 2, 3, 8}) {
      SCOPED_TRACE("seed " + std::to_string(c.seed) + ", " + std::to_string(threads) + " threads");
      const WorkerThreads share(threads);
      grouped_stream.rand_seed(c.seed);
      // The map is cleared for each run because the whole map is compared. When only the ground is
      // shaped, both maps must still be empty.
      grouped_map.clear();
      if (c.whole)
        generate_terrain(grouped_map, grouped_stream, *grouped, c.relief, c.sea);
      else
        shape_ground(*grouped, grouped_stream, c.relief, c.sea);
      EXPECT_TRUE(same_fields(*grouped, test_fields()));
      EXPECT_TRUE(grouped_map == test_map());
      // Equal fields are not enough: a missing or extra draw at the end would shift everything
      // that later reads the same stream.
      EXPECT_EQ(grouped_stream.draws_since_seed(), test_stream().draws_since_seed());
    }
  }
  // Reached even after a failed comparison, because the checks in the loops are EXPECTs and do not
  // leave the test.
  omp_set_num_threads(callers_threads);
}

}  // namespace
