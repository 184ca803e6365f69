#include <gtest/gtest.h>

#include "map/map.h"
#include "random/noise.h"
#include "random/rng.h"
#include "support/test_support.h"
#include "terrain/terrain.h"
#include "vegetation/vegetation.h"

using namespace zorv;

// Seed 1 with the terrain and the vegetation: the vegetation's share of the
// stream and the whole file. Needs the real terrain stage.
TEST(SeedOne, TerrainAndVegetationFile) {
  test_stream().rand_seed(1);
  generate_terrain(test_map(), test_stream(), test_fields());
  ASSERT_EQ(test_stream().draws_since_seed(), 23u);
  plant_vegetation(test_map(), test_stream(), test_fields());
  EXPECT_EQ(test_stream().draws_since_seed() - 23, 22461u);
  TempDir dir;
  const std::string path = dir.file("terrain-vegetation.vxl");
  ASSERT_TRUE(write_test_map(path.c_str()));
  EXPECT_EQ(file_size(path), 2439724);
  EXPECT_EQ(sha256_of_file(path), "a5b7fa6320a99925ec5fabfb591e065544f33e0578d04d1953a475a93d731680");
}
