/*
 * Checks how the fort's site is marked, levelled and terraced on a 512 by 512 map whose edges
 * wrap. The steps run in that order on the shared test_fields(): marking fills fort_distance with
 * a mask, levelling turns the mask into distances and scales terrain_height by them, and terracing
 * then raises the floor. Distances are compared with hand-picked columns and with a slow
 * ring-by-ring model. The fields outlive each test, so stale distances are planted on purpose
 * before marking.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "terrain/terrain.h"
#include "support/test_support.h"

using namespace zorv;

namespace {

// Columns with neighbouring y are adjacent: (383, 200) is entry 383 * 512 + 200 = 196296.
int entry(int x, int y) { return x * 512 + y; }

// The expected value is a distance in one test and a floor height in another.
struct Column {
  int x, y;
  int expected;
};

// Left over from an earlier map in the same process: the site step must not see it.
void dirty_fort_distance() { std::fill_n(test_fields().fort_distance, FIELD_SIZE, uint8_t{7}); }

// Distance is 0 on the site, counts steps along x and y up to 64, and is 255 beyond. (383, 127) is
// one step away in each direction, so 2; (0, 200) touches the site across the wrapped edge, so 1.
TEST(LevelFortSite, DistanceFromTheSiteAcrossTheWrappedMap) {
  dirty_fort_distance();
  std::fill_n(test_fields().terrain_height, FIELD_SIZE, 1.0f);
  mark_fort_site(test_fields());
  level_fort_site(test_fields());
  const std::vector<Column> cases = {
      {383, 200, 1}, {320, 200, 64}, {319, 200, 255}, {0, 200, 1},   {63, 200, 64}, {64, 200, 255},
      {383, 127, 2}, {450, 64, 64},  {450, 63, 255},  {0, 0, 255},   {400, 200, 0}, {511, 383, 0},
      {450, 384, 1}, {450, 447, 64}, {450, 448, 255}, {511, 127, 1},
  };
  for (const Column& c : cases)
    EXPECT_EQ(test_fields().fort_distance[entry(c.x, c.y)], c.expected) << "(" << c.x << ", " << c.y << ")";
}

// The distance grown from a mask one ring per pass, 64 passes over the
// wrapped map, as the levelling is defined; the stage relaxes lines instead
// and must agree everywhere.
std::vector<uint8_t> distance_by_passes(const std::vector<uint8_t>& mask) {
  std::vector<uint8_t> d(FIELD_SIZE);
  // 255 stands for not reached yet, and any nonzero mask entry is a starting point.
  for (int i = 0; i < FIELD_SIZE; ++i) d[i] = mask[i] != 0 ? 0 : 255;
  for (int pass = 0; pass < 64; ++pass)
    for (int x = 0; x < 512; ++x)
      for (int y = 0; y < 512; ++y) {
        // A column set during this pass holds pass + 1 and so waits for the next one. The order of
        // the scan therefore cannot affect the result.
        if (d[entry(x, y)] != pass) continue;
        // Adding 511 steps back by one without going negative: from y = 0 it gives 511.
        const int neighbours[4] = {entry(x, (y + 511) % 512), entry(x, (y + 1) % 512), entry((x + 511) % 512, y),
                                   entry((x + 1) % 512, y)};
        for (int n : neighbours)
          if (d[n] == 255) d[n] = static_cast<uint8_t>(pass + 1);
      }
  return d;
}

// Levelling reads its mask from fort_distance and overwrites it there, so the model works from the
// separate copy.
void expect_levelling_matches_passes(const std::vector<uint8_t>& mask) {
  std::copy(mask.begin(), mask.end(), test_fields().fort_distance);
  level_fort_site(test_fields());
  const std::vector<uint8_t> expected = distance_by_passes(mask);
  // Mismatches are counted, giving one failure instead of a message for each column.
  long long differing = 0;
  for (int i = 0; i < FIELD_SIZE; ++i) differing += test_fields().fort_distance[i] != expected[i];
  EXPECT_EQ(differing, 0);
}

TEST(LevelFortSite, EveryColumnAgreesWithTheRingByRingPasses) {
  dirty_fort_distance();
  mark_fort_site(test_fields());
  expect_levelling_matches_passes(std::vector<uint8_t>(test_fields().fort_distance, test_fields().fort_distance + FIELD_SIZE));
}

// Scattered single columns, a blob across both edges of the map and a thin
// wall with a gap: rings that meet, wrap and squeeze through.
TEST(LevelFortSite, AnyMaskAgreesWithTheRingByRingPasses) {
  std::vector<uint8_t> mask(FIELD_SIZE, 0);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{5, 5}, {100, 300}, {101, 300}, {300, 40}, {250, 250}})
    mask[entry(x, y)] = 1;
  // The blob runs past both edges: x covers 505 to 511 and 0 to 5, y covers 500 to 511 and 0 to 8.
  for (int x = 505; x < 512 + 6; ++x)
    for (int y = 500; y < 512 + 9; ++y) mask[entry(x % 512, y % 512)] = 1;
  for (int y = 100; y < 400; ++y)
    if (y != 260) mask[entry(200, y)] = 1;
  expect_levelling_matches_passes(mask);
}

TEST(FortRampWidth, GrowsAlongXAndDropsBackAtTheSeams) {
  struct Case {
    int x;
    double width, tolerance;
  };
  // From x = 32 the width grows by 0.025 a column: 12 + 351 * 0.025 = 20.775 at 383. Between 0 and
  // 31 it climbs by 0.375 a column on average, to 23.625. The seams are therefore 31 to 32 and 511
  // to 0.
  const std::vector<Case> cases = {{32, 12, 0}, {0, 12, 0}, {31, 23.625, 1e-5}, {383, 20.775, 1e-3}, {511, 23.975, 1e-3}};
  for (const Case& c : cases) EXPECT_NEAR(fort_ramp_width(c.x), c.width, c.tolerance) << "x = " << c.x;
}

TEST(FortSite, HeightsAroundTheSiteAndOnTheTerracedFloor) {
  dirty_fort_distance();
  std::fill_n(test_fields().terrain_height, FIELD_SIZE, 1.0f);
  mark_fort_site(test_fields());
  level_fort_site(test_fields());
  terrace_fort_floor(test_fields());

  // On ground of height 1 the height is the scale factor itself.
  struct Scaled {
    int x, y;
    double factor, tolerance;
  };
  // The factor is (distance / width) to the power 0.7, up to 1. At (370, 200) that is 14 / 20.45,
  // which gives about 0.767; at (350, 200) the distance 34 exceeds the width, so the ground keeps
  // its height.
  const std::vector<Scaled> ramp = {
      {383, 200, 0.1196, 1e-4}, {0, 200, 0.1756, 1e-4}, {370, 200, 0.767, 1e-3},
      {350, 200, 1, 0},         {100, 200, 1, 0},       {386, 200, 0, 0},
      {450, 130, 0, 0},         {510, 300, 0, 0},
  };
  for (const Scaled& c : ramp)
    EXPECT_NEAR(test_fields().terrain_height[entry(c.x, c.y)], c.factor, c.tolerance) << "(" << c.x << ", " << c.y << ")";
  // Exact equality needs the same roundings: the quotient is narrowed to float before the power
  // and the result after it.
  EXPECT_EQ(test_fields().terrain_height[entry(383, 200)],
            static_cast<float>(std::pow(static_cast<float>(1 / fort_ramp_width(383)), 0.7)));

  // The floor begins six columns inside the site. Along x, height 1 spans 390 to 393 on the low
  // side but only 505 down to 503 on the high side, so the terraces are not symmetric.
  const std::vector<Column> floor = {
      {390, 200, 1}, {393, 200, 1}, {394, 200, 2}, {398, 200, 3}, {505, 300, 1}, {503, 300, 1},
      {502, 300, 2}, {498, 300, 3}, {400, 375, 1}, {400, 374, 2}, {448, 256, 3}, {400, 134, 1},
      {389, 200, 0}, {506, 300, 0}, {400, 133, 0}, {400, 378, 0},
  };
  for (const Column& c : floor)
    EXPECT_EQ(test_fields().terrain_height[entry(c.x, c.y)], static_cast<float>(c.expected)) << "(" << c.x << ", " << c.y << ")";
}

}  // namespace
