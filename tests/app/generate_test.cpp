#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "generator/run.h"
#include "map/map.h"
#include "random/noise.h"
#include "random/rng.h"
#include "support/test_support.h"

using namespace zorv;

namespace {

constexpr uint32_t BLUE = 0x806060ffu;
constexpr uint32_t GREEN = 0x8030d030u;
constexpr uint32_t GROUND = 0x80445566u;

struct Outline {
  int x0, x1, y0, y1;
  uint32_t colour;
};

const std::vector<Outline> outlines = {
    {128, 128, 128, 383, BLUE},  {16, 127, 128, 128, BLUE},  {16, 127, 384, 384, BLUE},
    {384, 384, 128, 383, GREEN}, {384, 495, 128, 128, GREEN}, {384, 495, 384, 384, GREEN},
};

uint32_t expected_marker(int x, int y) {
  for (const Outline& o : outlines)
    if (x >= o.x0 && x <= o.x1 && y >= o.y0 && y <= o.y1) return o.colour;
  return 0;
}

// Level ground over the whole map, so every column has solid and air cells.
void fill_ground() {
  clear_map();
  for (int x = 0; x < MAP_SIZE_X; ++x)
    for (int y = 0; y < MAP_SIZE_Y; ++y) test_map().fill_column(x, y, 0, 9, GROUND);
}

TEST(StartRegions, PaintOnlyTheOutlinesAndOnlyColours) {
  fill_ground();
  paint_start_regions(test_map());
  int painted = 0;
  for (int x = 0; x < MAP_SIZE_X; ++x)
    for (int y = 0; y < MAP_SIZE_Y; ++y) {
      const uint32_t marker = expected_marker(x, y);
      painted += marker != 0 ? 1 : 0;
      for (int z = 0; z < MAP_HEIGHT; ++z) {
        ASSERT_EQ(test_map().solid(x, y, z), z <= 9) << x << " " << y << " " << z;
        // Air cells take the marker too: only solid voxels ever show it.
        const uint32_t colour = marker != 0 ? marker : (z <= 9 ? GROUND : 0u);
        ASSERT_EQ(test_map().colour(x, y, z), colour) << x << " " << y << " " << z;
      }
    }
  EXPECT_EQ(painted, 480 + 479);  // the green runs share the corner (384, 128)
  // The blue outline is open at its corner towards low x, the green one is not.
  EXPECT_EQ(test_map().colour(128, 384, 0), GROUND);
  EXPECT_EQ(test_map().colour(384, 384, 0), GREEN);
  EXPECT_EQ(test_map().colour(15, 128, 0), GROUND);
  EXPECT_EQ(test_map().colour(496, 128, 0), GROUND);
}

TEST(GenerateMap, PaintsTheOutlinesOnlyUnderTheDebugSwitch) {
  for (int debug : {0, 1}) {
    fill_ground();
    generate_test_map(9, debug);
    EXPECT_EQ(test_map().colour(384, 200, MAP_HEIGHT - 1) == GREEN, debug == 1);
  }
}

// The second run starts from the map the first one left in file order, as a
// batch of runs in one process would.
TEST(GenerateMap, SameSeedTwiceInOneProcessGivesTheSameFile) {
  TempDir dir;
  std::vector<std::string> hashes;
  clear_map();
  for (int run = 0; run < 2; ++run) {
    generate_test_map(5, 1);
    const std::string path = dir.file("run" + std::to_string(run) + ".vxl");
    ASSERT_TRUE(write_test_map(path.c_str()));
    hashes.push_back(sha256_of_file(path));
  }
  EXPECT_EQ(hashes[0], hashes[1]);
}

}  // namespace
