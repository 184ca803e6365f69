/*
 * Checks how terrain heights become solid columns with a ground height, and how those columns get
 * their colours. Both tests write the shared test fields directly, run one step on the shared map
 * and read back a chosen column, so each case must first overwrite what the case before it left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "map/map.h"
#include "terrain/terrain.h"
#include "support/test_support.h"

using namespace zorv;

namespace {

// Fields are laid out with x as the major index, so neighbours in y are adjacent and neighbours in
// x lie 512 entries apart.
int entry(int x, int y) { return x * 512 + y; }

TEST(BuildGroundColumns, SolidFromTheBottomUpToTheTruncatedHeight) {
  struct Case {
    float height;
    int ground;
  };
  // Truncation alone would turn -3.7 into -3, but the ground stops at 0 and z = 0 stays solid. 200
  // is stored as it is, without a cap.
  const std::vector<Case> cases = {{-3.7f, 0}, {0.99f, 0}, {2, 2}, {10.8f, 10}, {63.5f, 63}, {200, 200}};
  for (const Case& c : cases) {
    std::fill_n(test_fields().terrain_height, FIELD_SIZE, c.height);
    build_ground_columns(test_map(), test_fields());
    EXPECT_EQ(test_fields().ground_height[entry(300, 40)], c.ground) << "height " << c.height;
    for (int z = 0; z < MAP_HEIGHT; ++z)
      ASSERT_EQ(test_map().solid(300, 40, z), z <= c.ground ? 1 : 0) << "height " << c.height << " z " << z;
  }
}

// A flat map of the given height with its ground, then single columns changed.
void flat_land(float height, int ground) {
  std::fill_n(test_fields().terrain_height, FIELD_SIZE, height);
  std::fill_n(test_fields().ground_height, FIELD_SIZE, ground);
}

uint32_t colour_of(int x, int y) { return test_map().colour(x, y, 0); }

// A column is shaded by comparing it with the one before it in x and in y, wrapping round at the
// edge: x = 0 with 511 lower by 2 gives the same colour as x = 10 with 9 lower by 2.
TEST(ColorGroundColumns, ColoursFromHeightSlopeAndLight) {
  struct Neighbour {
    int x, y;
    float height;
  };
  struct Case {
    const char* what;
    float land, column;
    int ground;
    std::vector<Neighbour> neighbours;
    int x, y;
    uint32_t expected;
  };
  const std::vector<Case> cases = {
      {"flat land at 2", 2, 2, 2, {}, 10, 10, 0x807B8959u},
      {"flat land at 30", 30, 30, 30, {}, 10, 10, 0x80BDBDBDu},
      {"slope up from x - 1", 10, 10, 10, {{9, 10, 8}}, 10, 10, 0x806F6F6Fu},
      {"slope down from x - 1", 10, 10, 10, {{9, 10, 12}}, 10, 10, 0x80242424u},
      {"bottom at -0.5", 5, -0.5f, 0, {}, 10, 10, 0x8082AAC8u},
      {"bottom far below", 5, -7, 0, {}, 10, 10, 0x8082AAC8u},
      {"bottom at 0", 5, 0, 0, {}, 10, 10, 0x8084A8B8u},
      {"bottom at 0.5", 5, 0.5f, 0, {}, 10, 10, 0x8086A6A8u},
      {"bottom at 2.5", 5, 2.5f, 0, {}, 10, 10, 0x8090A068u},
      {"bottom at 3", 5, 3, 0, {}, 10, 10, 0x8090A068u},
      {"x = 0 looks back at x = 511", 10, 10, 10, {{511, 5, 8}}, 0, 5, 0x806F6F6Fu},
      {"y = 0 looks back at y = 511", 10, 10, 10, {{5, 511, 8}}, 5, 0, 0x80424242u},
  };
  for (const Case& c : cases) {
    flat_land(c.land, c.ground);
    // The order matters: the flat land resets the whole field, and only then do the column and its
    // neighbours get their own heights.
    test_fields().terrain_height[entry(c.x, c.y)] = c.column;
    for (const Neighbour& n : c.neighbours) test_fields().terrain_height[entry(n.x, n.y)] = n.height;
    color_ground_columns(test_map(), test_fields());
    EXPECT_EQ(colour_of(c.x, c.y), c.expected) << c.what;
    for (int z = 1; z < MAP_HEIGHT; ++z) ASSERT_EQ(test_map().colour(c.x, c.y, z), c.expected) << c.what;
  }
}

}  // namespace
