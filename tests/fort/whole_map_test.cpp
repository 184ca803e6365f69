// Whole maps of a seed: the three stages on one stream, then the file. These
// pin what a seed means from the first draw of the terrain to the last byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "generator/run.h"
#include "fort/fort.h"
#include "map/map.h"
#include "random/noise.h"
#include "random/rng.h"
#include "support/golden_maps.h"
#include "support/test_support.h"
#include "terrain/terrain.h"
#include "vegetation/vegetation.h"

using namespace zorv;

namespace {

// Seed 1 is run stage by stage on the shared map and stream, with the draw count read after each
// stage; whole maps are then written out and compared by size and SHA-256 with the golden lists.
// The stages continue one stream, so terrain, vegetation and fort have to run in that order on a
// cleared map. Where ZORVGEN_PATH is defined, the program at that path is run through the shell
// and its output is held to the lists as well.
TEST(WholeMapTest, SeedOneStagesDrawTheirShareOfTheStream) {
  clear_map();
  test_stream().rand_seed(1);
  generate_terrain(test_map(), test_stream(), test_fields());
  EXPECT_EQ(test_stream().draws_since_seed(), 23u);
  plant_vegetation(test_map(), test_stream(), test_fields());
  // The counter is not reset between stages, so the expectations are running totals: 23, then
  // 22484, then 22705.
  EXPECT_EQ(test_stream().draws_since_seed(), 23u + 22461u);
  build_fort(test_map(), test_stream());
  EXPECT_EQ(test_stream().draws_since_seed(), 23u + 22461u + 221u);
}

TEST(WholeMapTest, GeneratedMapsMatchTheirFiles) {
  TempDir dir;
  for (const GoldenMap& map : reference_maps) {
    SCOPED_TRACE("seed " + std::to_string(map.seed));
    clear_map();
    generate_test_map(static_cast<uint32_t>(map.seed));
    const std::string path = dir.file("map.vxl");
    // The seeds share one path, so a failed write must end the test before the previous seed's
    // file is measured.
    ASSERT_TRUE(write_test_map(path.c_str()));
    EXPECT_EQ(file_size(path), map.bytes);
    EXPECT_EQ(sha256_of_file(path), map.sha256);
  }
}

#ifdef ZORVGEN_PATH
TEST(WholeMapTest, ZorvgenWritesTheMapsOfItsSeeds) {
  TempDir dir;
  for (const GoldenMap& map : reference_maps) {
    SCOPED_TRACE("seed " + std::to_string(map.seed));
    const std::string path = dir.file("map.vxl");
    // Single quotes keep a path with spaces together as one shell word.
    const std::string command =
        std::string("'") + ZORVGEN_PATH + "' " + map.arguments() + " -o '" + path + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(file_size(path), map.bytes);
    EXPECT_EQ(sha256_of_file(path), map.sha256);
  }
}

TEST(WholeMapTest, ZorvgenStillWritesTheRecordedMaps) {
  TempDir dir;
  for (const GoldenMap& map : recorded_maps) {
    SCOPED_TRACE(map.arguments());
    const std::string path = dir.file("map.vxl");
    const std::string command =
        std::string("'") + ZORVGEN_PATH + "' " + map.arguments() + " -o '" + path + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(file_size(path), map.bytes);
    EXPECT_EQ(sha256_of_file(path), map.sha256);
  }
}
#endif

}  // namespace
