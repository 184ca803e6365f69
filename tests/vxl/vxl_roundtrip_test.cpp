/*
 * Checks that a map file decodes to the voxels it was written from, and that encoding the decoded
 * map gives the same bytes again. Each test writes a file from the global map arrays, then reads
 * it back and compares the two voxel by voxel. The arrays are shared state, so they must not
 * change between the writing and the comparison.
 */
#include <gtest/gtest.h>

#include "generator/run.h"
#include "fixture.h"
#include "map/map.h"
#include "random/noise.h"
#include "random/rng.h"
#include "support/test_support.h"
#include "vxl/vxl.h"

namespace zorv {

namespace {

// The arrays flipped into file order (z = 0 at the top) can be compared with
// the decoded map voxel by voxel.
void expect_map_matches_arrays(const VxlMap& map) {
  // Flips the shared arrays in place; the second call below puts them back in their own order.
  flip_map_columns();
  long long wrong_solid = 0, wrong_coloured = 0, wrong_colour = 0;
  for (int y = 0; y < MAP_SIZE_Y; ++y)
    for (int x = 0; x < MAP_SIZE_X; ++x) {
      const int column = map.column_index(x, y);
      for (int z = 0; z < MAP_HEIGHT; ++z) {
        const bool solid = (map.solid[column] >> z) & 1;
        wrong_solid += solid != (test_map().solid(x, y, z) != 0);
        const bool exposed = is_surface_voxel(test_map(), x, y, z);
        // Counts both kinds of mismatch: an exposed voxel without a colour and a hidden voxel with
        // one.
        wrong_coloured += map.has_colour(column, z) != exposed;
        if (exposed && map.has_colour(column, z))
          wrong_colour += map.colour_at(column, z) != test_map().colour(x, y, z);
      }
    }
  flip_map_columns();
  EXPECT_EQ(wrong_solid, 0);
  EXPECT_EQ(wrong_coloured, 0);
  EXPECT_EQ(wrong_colour, 0);
}

void expect_round_trip(const std::string& path) {
  const std::vector<uint8_t> file = read_bytes(path);
  // An ASSERT leaves only this function, here before an empty file reaches the decoder.
  ASSERT_FALSE(file.empty());
  const VxlMap map = decode_or_fail(file);
  expect_map_matches_arrays(map);
  EXPECT_TRUE(vxl_encode(map) == file) << "re-encoding changed the file";
}

struct GeneratedCase {
  uint32_t seed;
  int debug_regions;
};

class GeneratedMap : public ::testing::TestWithParam<GeneratedCase> {};

// Covers whatever the stages draw: these maps grow as the stages do.
TEST_P(GeneratedMap, DecodesToTheWrittenMapAndReencodesToTheSameBytes) {
  TempDir dir;
  // The arrays are global, so voxels of an earlier test would otherwise remain.
  clear_map();
  generate_test_map(GetParam().seed, GetParam().debug_regions != 0);
  ASSERT_TRUE(write_test_map(dir.file("map.vxl").c_str()));
  expect_round_trip(dir.file("map.vxl"));
}

INSTANTIATE_TEST_SUITE_P(Vxl, GeneratedMap,
                         ::testing::Values(GeneratedCase{1, 0}, GeneratedCase{2, 1}, GeneratedCase{0xdeadbeefu, 0}),
                         [](const auto& info) {
                           return "seed_" + std::to_string(info.param.seed) +
                                  (info.param.debug_regions ? "_start_regions" : "");
                         });

TEST(FixtureMap, DecodesToTheWrittenMapAndReencodesToTheSameBytes) {
  TempDir dir;
  write_fixture_file(dir.file("fixture.vxl"));
  expect_round_trip(dir.file("fixture.vxl"));
}

}  // namespace

}  // namespace zorv
