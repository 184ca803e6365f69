#include <gtest/gtest.h>

#include "map/map.h"
#include "random/random.h"
#include "support/test_support.h"
#include "terrain/terrain.h"
#include "vegetation/vegetation.h"

// Seed 1 with the terrain and the vegetation: the vegetation's share of the
// stream and the whole file. Needs the real terrain stage.
TEST(SeedOne, TerrainAndVegetationFile) {
  rand_seed(1);
  generate_terrain();
  ASSERT_EQ(rand_draws_since_seed(), 23u);
  plant_vegetation();
  EXPECT_EQ(rand_draws_since_seed() - 23, 22461u);
  TempDir dir;
  const std::string path = dir.file("terrain-vegetation.vxl");
  ASSERT_TRUE(write_vxl(path.c_str()));
  EXPECT_EQ(file_size(path), 2439724);
  EXPECT_EQ(sha256_of_file(path), "a5b7fa6320a99925ec5fabfb591e065544f33e0578d04d1953a475a93d731680");
}
