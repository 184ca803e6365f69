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
#include "support/test_support.h"
#include "terrain/terrain.h"
#include "vegetation/vegetation.h"

using namespace zorv;

namespace {

struct WholeMap {
  uint32_t seed;
  long long bytes;
  const char* sha256;
};

const std::vector<WholeMap> whole_maps = {
    {1, 2526752, "cd7daaa9f90cf97db695aa33cac13cbe774e859e4e43533931ec32cf58672743"},
    {12345, 2523040, "243f12c97e3f85acb60ae9a419df4383b42891b4cde28f62b2c57cd38370d625"},
};

// Recorded from this program's own build once the two maps above matched:
// no later change may move a byte of these unnoticed. Seeds 16, 82 and 186
// have a narrow hall; the last two runs paint the start regions.
struct RecordedMap {
  const char* arguments;
  long long bytes;
  const char* sha256;
};

const std::vector<RecordedMap> recorded_maps = {
    {"-s 0", 2532120, "3020979ae165a49130150714217b544d88c1428e32b3ad61043917158346964a"},
    {"-s 16", 2520412, "7494552c0db73a11496b8b57239d1ca389d50334f731c6d0b3d6dd5bb95c90a4"},
    {"-s 82", 2519604, "23c96fa2e7393e48678d88bc937b7f87d15310671df39669e6ffb295b669cc95"},
    {"-s 186", 2516728, "bc2d21f9eb18da5d075513764cec108f3577d86f3fe89e44b13842a979d90db9"},
    {"-s 2147483647", 2526060, "198adfff606e60a684a538259073de98cf142e54bc50303eb21ea2b5c0f3ea43"},
    {"-s -1294967296", 2523372, "f109ca10d1d47ee0c9bf90af25e70382f9bd214115e494eca511c6adf97c1d59"},
    {"-s 42 -d", 2511808, "bcdd7671b83ed59a43632d485ab8c43f7ea9b23a1ec76145598d996550bffef9"},
    {"-s 7 -d", 2546904, "6e272aa4f4f62e670fceb2c21e76811cb7bfa6b312e3664b7b52f23b727fa092"},
};

TEST(WholeMapTest, SeedOneStagesDrawTheirShareOfTheStream) {
  clear_map();
  test_stream().rand_seed(1);
  generate_terrain(test_map(), test_stream(), test_fields());
  EXPECT_EQ(test_stream().draws_since_seed(), 23u);
  plant_vegetation(test_map(), test_stream(), test_fields());
  EXPECT_EQ(test_stream().draws_since_seed(), 23u + 22461u);
  build_fort(test_map(), test_stream());
  EXPECT_EQ(test_stream().draws_since_seed(), 23u + 22461u + 221u);
}

TEST(WholeMapTest, GeneratedMapsMatchTheirFiles) {
  TempDir dir;
  for (const WholeMap& map : whole_maps) {
    SCOPED_TRACE("seed " + std::to_string(map.seed));
    clear_map();
    generate_test_map(map.seed);
    const std::string path = dir.file("map.vxl");
    ASSERT_TRUE(write_test_map(path.c_str()));
    EXPECT_EQ(file_size(path), map.bytes);
    EXPECT_EQ(sha256_of_file(path), map.sha256);
  }
}

#ifdef ZORVGEN_PATH
TEST(WholeMapTest, ZorvgenWritesTheMapsOfItsSeeds) {
  TempDir dir;
  for (const WholeMap& map : whole_maps) {
    SCOPED_TRACE("seed " + std::to_string(map.seed));
    const std::string path = dir.file("map.vxl");
    const std::string command = std::string("'") + ZORVGEN_PATH + "' -s " +
                                std::to_string(map.seed) + " -o '" + path + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(file_size(path), map.bytes);
    EXPECT_EQ(sha256_of_file(path), map.sha256);
  }
}

TEST(WholeMapTest, ZorvgenStillWritesTheRecordedMaps) {
  TempDir dir;
  for (const RecordedMap& map : recorded_maps) {
    SCOPED_TRACE(map.arguments);
    const std::string path = dir.file("map.vxl");
    const std::string command =
        std::string("'") + ZORVGEN_PATH + "' " + map.arguments + " -o '" + path + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(file_size(path), map.bytes);
    EXPECT_EQ(sha256_of_file(path), map.sha256);
  }
}
#endif

}  // namespace
