// Whole maps of a seed: the three stages on one stream, then the file. These
// pin what a seed means from the first draw of the terrain to the last byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/generate.h"
#include "fort/fort.h"
#include "map/map.h"
#include "random/random.h"
#include "support/test_support.h"
#include "terrain/terrain.h"
#include "vegetation/vegetation.h"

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

TEST(WholeMapTest, SeedOneStagesDrawTheirShareOfTheStream) {
  clear_map();
  rand_seed(1);
  generate_terrain();
  EXPECT_EQ(rand_draws_since_seed(), 23u);
  plant_vegetation();
  EXPECT_EQ(rand_draws_since_seed(), 23u + 22461u);
  build_fort();
  EXPECT_EQ(rand_draws_since_seed(), 23u + 22461u + 221u);
}

TEST(WholeMapTest, GeneratedMapsMatchTheirFiles) {
  TempDir dir;
  for (const WholeMap& map : whole_maps) {
    SCOPED_TRACE("seed " + std::to_string(map.seed));
    clear_map();
    rand_seed(map.seed);
    generate_map();
    const std::string path = dir.file("map.vxl");
    ASSERT_TRUE(write_vxl(path.c_str()));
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
#endif

}  // namespace
