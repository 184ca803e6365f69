// The fort built from a stream whose every draw is 0: each random choice takes
// the low end of its range, which pins the order and the use of every draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "column_runs.h"
#include "fort/fort.h"
#include "map/map.h"
#include "scripted_rng.h"
#include "support/test_support.h"

using namespace zorv;

namespace {

// The fort is built once on a cleared map with the scripted draws all 0, and the tests then only
// read voxels and compare them with fixed coordinates. They share that one build and its draw
// count, so a test of the fixture that altered the map would spoil those after it. The last test
// needs another script and another build, so it stands in a suite of its own and clears the map
// for itself.
constexpr uint32_t LIGHT = 0x80808080u;
constexpr uint32_t TAN = 0x80c0a060u;
constexpr uint32_t STAIR = 0x8060c060u;
constexpr uint32_t BLOCK = 0x8060c020u;

// Solidity is tested first, so a colour value stored for an empty voxel never counts as a match.
bool holds(int x, int y, int z, uint32_t colour) {
  return is_solid(x, y, z) && colour_at(x, y, z) == colour;
}

bool open_from_6_to_10(int x, int y) {
  for (int z = 6; z <= 10; ++z)
    if (is_solid(x, y, z)) return false;
  return true;
}

// A column with only some of the five levels filled fails both this and open_from_6_to_10, so the
// two are not opposites.
bool solid_from_6_to_10(int x, int y) {
  for (int z = 6; z <= 10; ++z)
    if (!is_solid(x, y, z)) return false;
  return true;
}

struct Hall {
  const char* name;
  int xs[4];
  int ys[4];
  int stair_row;
};

// With every draw 0 the partition lines sit 6 below their nominal places.
const std::vector<Hall> halls = {
    {"hall at y = 158", {416, 421, 432, 450}, {158, 168, 184, 206}, 182},
    {"hall at y = 306", {416, 421, 432, 450}, {306, 316, 332, 354}, 330},
};

class ZeroStreamFort : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    clear_map();
    // An empty script gives 0 from the first draw on. This call also zeroes the counter, so it has
    // to come before the build.
    script_draws({}, 0);
    build_fort(test_map(), test_stream());
    // Kept in a static because the next script_draws call resets the counter.
    draws = scripted_draws_made();
  }
  static uint64_t draws;
};
uint64_t ZeroStreamFort::draws = 0;

TEST_F(ZeroStreamFort, Makes182Draws) { EXPECT_EQ(draws, 182u); }

TEST_F(ZeroStreamFort, KeepsStandOnThePartitionLines) {
  for (const Hall& h : halls) {
    SCOPED_TRACE(h.name);
    // The keep's top tier, z = 20 to 28, is a ring on x = b + 1, c and y = d + 1, e.
    const int b = h.xs[1], c = h.xs[2], d = h.ys[1], e = h.ys[2];
    // The scan goes two columns past the ring on the low sides and one on the high sides, so a
    // shifted or thicker ring fails. In the first hall b = 421 and c = 432: the ring stands at x =
    // 422 and 432, and x runs from 420 to 433.
    for (int x = b - 1; x <= c + 1; ++x)
      for (int y = d - 1; y <= e + 1; ++y) {
        const bool on_ring = (x == b + 1 || x == c) && y >= d + 1 && y <= e;
        const bool also_ring = (y == d + 1 || y == e) && x >= b + 1 && x <= c;
        // The first step's headroom cuts through the ring at its start.
        if (y == h.stair_row && x == b + 1) continue;
        EXPECT_EQ(is_solid(x, y, 26), on_ring || also_ring) << "(" << x << ", " << y << ")";
      }
  }
}

TEST_F(ZeroStreamFort, EveryWallSegmentHasItsDoorAtTheLowEnd) {
  for (const Hall& h : halls) {
    SCOPED_TRACE(h.name);
    for (int i = 0; i <= 3; ++i)
      for (int j = 0; j <= 3; ++j) {
        // Four lines bound three segments, so the last line starts none along its own axis.
        if (i < 3) {
          // The crossing wall is two columns thick, so the first free column is 2 past its line.
          // With xs[0] = 416 the door takes 418 and 419, and 420 must be wall again.
          const int g = h.xs[i] + 2, y = h.ys[j];
          SCOPED_TRACE("door along x at (" + std::to_string(g) + ", " + std::to_string(y) + ")");
          for (const int dy : {0, 1}) {
            EXPECT_TRUE(open_from_6_to_10(g, y + dy));
            EXPECT_TRUE(open_from_6_to_10(g + 1, y + dy));
            EXPECT_TRUE(solid_from_6_to_10(g + 2, y + dy));
          }
        }
        if (j < 3) {
          const int x = h.xs[i], g = h.ys[j] + 2;
          SCOPED_TRACE("door along y at (" + std::to_string(x) + ", " + std::to_string(g) + ")");
          for (const int dx : {0, 1}) {
            EXPECT_TRUE(open_from_6_to_10(x + dx, g));
            EXPECT_TRUE(open_from_6_to_10(x + dx, g + 1));
            EXPECT_TRUE(solid_from_6_to_10(x + dx, g + 2));
          }
        }
      }
  }
  // The first hall's door of grid column 0 in the wall at y0.
  EXPECT_TRUE(open_from_6_to_10(418, 158));
  EXPECT_TRUE(open_from_6_to_10(419, 158));
  // Column 417 is the second column of the crossing wall at 416, so the door starts directly
  // beside it.
  EXPECT_TRUE(solid_from_6_to_10(417, 158));
}

TEST_F(ZeroStreamFort, OuterRoomsHaveStoneRoofsAndTheCentreRoomIsOpen) {
  for (const Hall& h : halls) {
    SCOPED_TRACE(h.name);
    for (int i = 0; i <= 2; ++i)
      for (int j = 0; j <= 2; ++j) {
        // The room's low corner, just past the walls: room (0, 0) of the first hall is probed at
        // (418, 160).
        const int x = h.xs[i] + 2, y = h.ys[j] + 2;
        SCOPED_TRACE("room (" + std::to_string(i) + ", " + std::to_string(j) + ")");
        EXPECT_TRUE(open_from_6_to_10(x, y));
        const bool centre = i == 1 && j == 1;
        EXPECT_EQ(holds(x, y, 11, LIGHT), !centre);
        EXPECT_FALSE(holds(x, y, 12, TAN));
      }
  }
}

TEST_F(ZeroStreamFort, StairsStartAtX422AndCutThroughTheKeep) {
  for (const Hall& h : halls) {
    SCOPED_TRACE(h.name);
    const int y = h.stair_row;
    // A run is its first z, its last z and its colour, with 0 for empty; the runs of a column
    // cover z = 0 to 63.
    EXPECT_EQ(column_runs(421, y), (std::vector<VoxelRun>{{0, 19, LIGHT}, {20, 63, 0}}));
    EXPECT_EQ(column_runs(422, y),
              (std::vector<VoxelRun>{{0, 18, LIGHT}, {19, 22, STAIR}, {23, 63, 0}}));
    EXPECT_EQ(column_runs(423, y),
              (std::vector<VoxelRun>{{0, 5, LIGHT}, {6, 16, 0}, {17, 20, STAIR}, {21, 63, 0}}));
    // The stairs drop 2 for each step in x. Eight columns on from 422, the step at 19 to 22 has
    // become 3 to 6, and the floor up to z = 4 keeps its own colour, which leaves 5 and 6 to
    // STAIR.
    EXPECT_EQ(column_runs(430, y),
              (std::vector<VoxelRun>{
                  {0, 4, LIGHT}, {5, 6, STAIR}, {7, 20, 0}, {21, 23, LIGHT}, {24, 63, 0}}));
  }
}

// Blocks stand on the 16 pairs of these centres and beams run along the same lines. A draw of 0 is
// a jitter of -1, which puts the first block at (437, 235) instead of (438, 236).
const int courtyard_centres_x[] = {437, 451, 464, 478};
const int courtyard_centres_y[] = {235, 248, 261, 274};

TEST_F(ZeroStreamFort, CourtyardBlocksSitOneBelowTheirQuarterCentres) {
  for (const int px : courtyard_centres_x)
    for (const int py : courtyard_centres_y) {
      SCOPED_TRACE("block at (" + std::to_string(px) + ", " + std::to_string(py) + ")");
      // One column beyond the 5 by 5 block is probed on each side, so a block that is too wide
      // fails too.
      for (int x = px - 3; x <= px + 3; ++x)
        for (int y = py - 3; y <= py + 3; ++y) {
          const bool in_block = x >= px - 2 && x <= px + 2 && y >= py - 2 && y <= py + 2;
          EXPECT_EQ(holds(x, y, 6, BLOCK), in_block) << "(" << x << ", " << y << ")";
          EXPECT_EQ(holds(x, y, 9, BLOCK), in_block) << "(" << x << ", " << y << ")";
        }
    }
}

TEST_F(ZeroStreamFort, CourtyardBeamsAreOneColumnWide) {
  // Rows and columns between the beams, where only a crossing beam can show.
  for (const int bx : courtyard_centres_x) {
    SCOPED_TRACE("beam along y at x = " + std::to_string(bx));
    for (int y = 231; y <= 283; ++y) EXPECT_TRUE(holds(bx, y, 12, TAN)) << y;
    EXPECT_FALSE(holds(bx, 230, 12, TAN));  // the outer layer keeps its colour
    // y = 240 lies between the crossing beams at 235 and 248, so TAN here could only come from a
    // beam that is too wide.
    EXPECT_FALSE(holds(bx - 1, 240, 12, TAN));
    EXPECT_FALSE(holds(bx + 1, 240, 12, TAN));
  }
  for (const int by : courtyard_centres_y) {
    SCOPED_TRACE("beam along x at y = " + std::to_string(by));
    for (int x = 433; x <= 486; ++x) EXPECT_TRUE(holds(x, by, 12, TAN)) << x;
    EXPECT_FALSE(holds(432, by, 12, TAN));
    EXPECT_FALSE(holds(487, by, 12, TAN));
    EXPECT_FALSE(holds(440, by - 1, 12, TAN));
    EXPECT_FALSE(holds(440, by + 1, 12, TAN));
  }
}

// rand_range(test_stream(), -1, 1) gives 0 from a draw of 1, so the first block's two
// jitters are both 0.
TEST(ZeroStreamCourtyard, FirstBlockWithoutJitterSitsAt438_236) {
  clear_map();
  // The two 1s are used up by the first block; the draws after them are 0 again.
  script_draws({1, 1}, 0);
  build_enclosure(test_map(), test_stream(), 432, 230, 486, 282, 1);
  EXPECT_EQ(scripted_draws_made(), 48u);
  for (int x = 435; x <= 441; ++x)
    for (int y = 233; y <= 239; ++y) {
      const bool in_block = x >= 436 && x <= 440 && y >= 234 && y <= 238;
      // Levels 5 and 10 lie just outside the block's 6 to 9, so its height is pinned as well as
      // its outline.
      for (int z = 5; z <= 10; ++z)
        EXPECT_EQ(holds(x, y, z, BLOCK), in_block && z >= 6 && z <= 9)
            << "(" << x << ", " << y << ", " << z << ")";
    }
}

}  // namespace
