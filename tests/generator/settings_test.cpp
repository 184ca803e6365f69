// The map settings: the defaults are the usual maps, and each setting changes
// the map exactly as documented.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/golden_maps.h"
#include "support/test_support.h"
#include "terrain/terrain.h"
#include "vegetation/vegetation.h"
#include "zorv/zorv.h"
#include "zorv/zorv.hpp"

namespace {

using zorv::FortSide;
using zorv::Map;
using zorv::Options;

// Takes the map settings from text or struct to finished map and checks the result against
// recorded sums, against a map made without the setting, or against numbers worked out in the
// test. Some tests make whole maps through the public C++ and C calls; others run single stages on
// the shared test_map(), test_stream() and test_fields(). Those shared objects keep what their
// last user left, so a test has to seed the stream and make or fill the fields before it reads
// them.
std::string sha256_of_map(const Map& map) {
  const std::vector<uint8_t> bytes = zorv::encode_vxl(map);
  return sha256_of_bytes(bytes.data(), bytes.size());
}

bool same_voxels(const Map& a, const Map& b) { return a == b; }

// The highest solid voxel of the column, or -1.
int top_height(const Map& map, int x, int y) {
  for (int z = zorv::MAP_HEIGHT - 1; z >= 0; --z)
    if (map.solid(x, y, z)) return z;
  return -1;
}

// Standard deviation of the top heights: the root of the mean square less the squared mean.
// Heights 0 and 4 give a mean of 2 and a mean square of 8, so the spread is the root of 8 - 4,
// which is 2.
double top_height_spread_outside_site(const Map& map) {
  double sum = 0, squares = 0;
  int count = 0;
  for (int x = 0; x < zorv::MAP_SIZE_X; ++x)
    for (int y = 0; y < zorv::MAP_SIZE_Y; ++y) {
      // Relief leaves the site as it is, so counting its columns would pull the ratio of two
      // spreads away from the relief.
      if (zorv::FORT_SITE.contains(x, y)) continue;
      const double h = top_height(map, x, y);
      sum += h;
      squares += h * h;
      ++count;
    }
  const double mean = sum / count;
  return std::sqrt(squares / count - mean * mean);
}

Options with_texts(const std::vector<std::pair<const char*, const char*>>& settings) {
  Options options;
  for (const auto& [name, text] : settings) {
    const auto problem = zorv::set_setting(options, name, text);
    // A set optional is a refusal and holds the message. The streamed part is evaluated only when
    // the expectation fails, so an empty optional is not dereferenced here.
    EXPECT_FALSE(problem) << *problem;
  }
  return options;
}

// Every setting given at its default, as a tool passes what it was told.
TEST(Settings, DefaultsGiveTheGoldenMaps) {
  Map map;
  for (const GoldenMap& golden : golden_maps()) {
    Options options =
        with_texts({{"fort", "east"}, {"relief", "1"}, {"sea", "0"}, {"trees", "1"}, {"no-fort", "false"}});
    // Start regions are not among the settings that have a text, so the flag is set directly.
    options.start_regions = golden.start_regions;
    ASSERT_FALSE(zorv::generate_into(map, golden.seed, options));
    EXPECT_EQ(sha256_of_map(map), golden.sha256) << golden.arguments();
  }
}

// Options from settings as zorvtool's options write them: "--relief 0.5 --no-fort".
Options options_from_words(const std::string& words) {
  Options options;
  std::istringstream in(words);
  for (std::string word; in >> word;) {
    // Drops the two leading dashes, so "--relief" becomes the name "relief". A word of fewer than
    // two characters would make substr throw.
    const std::string name = word.substr(2);
    std::string text = "true";
    // no-fort stands alone and keeps the text "true"; reading a word for it would swallow the next
    // option's name. "--relief 0.5 --no-fort" thus sets relief to 0.5 and no-fort to true.
    if (name != "no-fort") in >> text;
    const auto problem = zorv::set_setting(options, name, text);
    EXPECT_FALSE(problem) << *problem;
  }
  return options;
}

TEST(Settings, MapsWithSettingsKeepTheirRecordedBytes) {
  zorv::Map map;
  for (const SettingsMap& golden : settings_maps) {
    ASSERT_FALSE(zorv::generate_into(map, golden.seed, options_from_words(golden.settings)));
    EXPECT_EQ(sha256_of_map(map), golden.sha256) << golden.seed << " " << golden.settings;
  }
}

// Outlines included: the turn comes after everything is drawn.
TEST(Settings, EachSideIsTheUsualMapTurned) {
  Options options;
  options.start_regions = true;
  const Map usual = zorv::generate(42, options);
  // East is missing because it is the usual side, the one the other three are compared with.
  for (FortSide side : {FortSide::west, FortSide::north, FortSide::south}) {
    options.fort_side = side;
    const Map turned = zorv::generate(42, options);
    // One total keeps a failure to a single message; a map has 512 * 512 * 64 = 16,777,216 voxels
    // that could each report one.
    int differences = 0;
    for (int x = 0; x < zorv::MAP_SIZE_X; ++x)
      for (int y = 0; y < zorv::MAP_SIZE_Y; ++y) {
        // A turn moves whole columns and keeps z. Colours are compared for air voxels as well, so
        // a colour stored under air has to move with its column.
        const zorv::Column to = zorv::turn_column(x, y, side);
        for (int z = 0; z < zorv::MAP_HEIGHT; ++z)
          differences += usual.solid(x, y, z) != turned.solid(to.x, to.y, z) ||
                         usual.colour(x, y, z) != turned.colour(to.x, to.y, z);
      }
    EXPECT_EQ(differences, 0) << zorv::fort_side_name(side);
  }
}

TEST(Settings, TurnedPlaces) {
  struct Case {
    FortSide side;
    zorv::Column column;  // where column (10, 20) goes
    zorv::Rect site;      // where the fort site goes
  };
  // With 511 as the last index, west takes (x, y) to (511 - x, 511 - y), north to (y, 511 - x) and
  // south to (511 - y, x). For (10, 20) that gives (501, 491), (20, 501) and (491, 10).
  const Case cases[] = {
      {FortSide::east, {10, 20}, {384, 511, 128, 383}},
      {FortSide::west, {501, 491}, {0, 127, 128, 383}},
      {FortSide::north, {20, 501}, {128, 383, 0, 127}},
      {FortSide::south, {491, 10}, {128, 383, 384, 511}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zorv::turn_column(10, 20, c.side), c.column) << zorv::fort_side_name(c.side);
    // A turn can swap the ends of a range: going north, x = 384 becomes y = 127 and x = 511
    // becomes y = 0. The result must still have its lower bound in y0, or loops from y0 to y1
    // would visit nothing.
    const zorv::Rect site = zorv::turn_rect(zorv::FORT_SITE, c.side);
    EXPECT_TRUE(site.x0 == c.site.x0 && site.x1 == c.site.x1 && site.y0 == c.site.y0 && site.y1 == c.site.y1)
        << zorv::fort_side_name(c.side) << ": " << site.x0 << ".." << site.x1 << ", " << site.y0 << ".." << site.y1;
  }
}

// The bare ground (no plants, no fort), so that only the relief counts. The
// spread of the top heights outside the site grows by 2.08 for seed 1 and
// 2.13 for seed 12345 (whole voxels, water floors at 0, the blended ramp);
// within 0.3 of 2 is "roughly doubled".
TEST(Settings, ReliefTwoDoublesTheSpreadAndLeavesTheSiteFlat) {
  Options options;
  options.trees = 0;
  options.no_fort = true;
  for (int32_t seed : {1, 12345}) {
    options.relief = 1;
    const Map usual = zorv::generate(seed, options);
    options.relief = 2;
    const Map steep = zorv::generate(seed, options);
    // Both maps come from the same seed and differ only in relief, so the ratio measures the
    // setting and not the terrain.
    const double ratio = top_height_spread_outside_site(steep) / top_height_spread_outside_site(usual);
    EXPECT_NEAR(ratio, 2, 0.3) << "seed " << seed;
    int site_changes = 0;
    // The bounds of a Rect are inclusive, hence <= in both loops.
    for (int x = zorv::FORT_SITE.x0; x <= zorv::FORT_SITE.x1; ++x)
      for (int y = zorv::FORT_SITE.y0; y <= zorv::FORT_SITE.y1; ++y)
        site_changes += top_height(usual, x, y) != top_height(steep, x, y);
    EXPECT_EQ(site_changes, 0) << "seed " << seed;
  }
}

// The bare ground of a map with these settings.
Map bare_ground(int32_t seed, Options options) {
  // The options are taken by value, so the caller's own trees and no_fort stay as they were.
  options.trees = 0;
  options.no_fort = true;
  return zorv::generate(seed, options);
}

// The highest peak lands on 61, below the top two layers.
TEST(Settings, ScaledReliefNeverReachesTheTopLayer) {
  Options options;
  options.relief = 4;
  const Map map = bare_ground(1, options);
  int highest = 0;
  for (int x = 0; x < zorv::MAP_SIZE_X; ++x)
    for (int y = 0; y < zorv::MAP_SIZE_Y; ++y) highest = std::max(highest, top_height(map, x, y));
  // This fits the 61.5 that HighReliefScalesPeaksByOneFactor expects for a peak scaled down: its
  // whole part is 61.
  EXPECT_EQ(highest, 61);
}

// Columns of the region whose top is the region's highest.
int columns_at_region_top(const Map& map, const zorv::Rect& region) {
  int highest = -1, count = 0;
  for (int x = region.x0; x <= region.x1; ++x)
    for (int y = region.y0; y <= region.y1; ++y) {
      const int h = top_height(map, x, y);
      // A new highest level restarts the count at 0, and the next line then counts this same
      // column. Tops of 3, 5, 5 and 4 end with highest 5 and count 2.
      if (h > highest) highest = h, count = 0;
      count += h == highest;
    }
  return count;
}

// High relief gives peaks, not tables: seed 7's blue start region, whose
// high ground a cap at the top would cut flat, has its highest level on no
// more of its columns than at relief 1.
TEST(Settings, HighReliefKeepsPeaks) {
  const zorv::Rect blue = zorv::START_REGIONS[0].area;
  Options options;
  // The options still hold their defaults here, so this is the count at relief 1.
  const int usual = columns_at_region_top(bare_ground(7, options), blue);
  options.relief = 4;
  const int high = columns_at_region_top(bare_ground(7, options), blue);
  EXPECT_LE(high, usual) << "of " << blue.width() * blue.height() << " columns";
}

// The terrain stage's ground heights of seed 1 with this sea.
std::vector<int32_t> ground_with_sea(int sea, double relief = 1) {
  // Runs the terrain stage alone on the shared objects. Reseeding with 1 on each call gives the
  // same draws, so two results differ only through sea and relief. The heights are returned as a
  // copy because the next call overwrites the fields.
  test_stream().rand_seed(1);
  zorv::generate_terrain(test_map(), test_stream(), test_fields(), relief, sea);
  const int32_t* ground = test_fields().ground_height;
  return std::vector<int32_t>(ground, ground + zorv::FIELD_SIZE);
}

// Nothing moves on the site, every column 64 or more from it sinks by the
// whole sea (stopping at the bottom layer), and the ramp in between sinks by
// less, with or without a relief.
TEST(Settings, SeaLowersLandAwayFromTheSite) {
  for (double relief : {1.0, 4.0}) {
    const std::vector<int32_t> usual = ground_with_sea(0, relief);
    for (int sea : {1, 6, 32}) {
      const std::vector<int32_t> lowered = ground_with_sea(sea, relief);
      int site = 0, far = 0, ramp = 0, wrong = 0;
      for (int i = 0; i < zorv::FIELD_SIZE; ++i) {
        // Read from the shared fields, so this is the distance left by the latest ground_with_sea
        // call. Distance 0 stands for the site itself.
        const int distance = test_fields().fort_distance[i];
        if (distance == 0) {
          ++site;
          wrong += lowered[i] != usual[i];
        } else if (distance > 64) {
          ++far;
          // A usual height of 20 with sea 6 must become 14, while a height of 4 stops at 0 instead
          // of going to -2.
          wrong += lowered[i] != std::max(usual[i] - sea, 0);
        } else {
          ++ramp;
          // Accepts anything from no change to the full sea: with a usual height of 20 and sea 6,
          // 14 to 20 pass. Distance 64 falls in this branch too, and its full drop is the lower
          // end of what passes.
          wrong += lowered[i] > usual[i] || lowered[i] < std::max(usual[i] - sea, 0);
        }
      }
      EXPECT_EQ(wrong, 0) << "sea " << sea << ", relief " << relief;
      // The three counts keep the test from passing on branches that no column reached, and tie
      // distance 0 to the site's own area.
      EXPECT_EQ(site, zorv::FORT_SITE.width() * zorv::FORT_SITE.height());
      EXPECT_GT(far, 0);
      EXPECT_GT(ramp, 0);
    }
  }
}

// The rule column by column: lowered by sea times the blend, land stopping
// at the bottom layer, water that is already deeper left as it was.
TEST(Settings, SeaRuleColumnByColumn) {
  struct Case {
    float height;
    uint8_t distance;  // 255: far away
    int sea;
    float lowered;
  };
  // The blend is distance / 64, held at 1. At distance 32 and sea 6 the drop is 0.5 * 6 = 3, so
  // 10.25 becomes 7.25; at distance 1 and sea 32 it is 32 / 64 = 0.5, giving 9.75. Land at 3.5
  // would reach -2.5 and stops at 0, while -0.7 is already below 0 and stays.
  const Case cases[] = {
      {10.25f, 255, 6, 4.25f}, {10.25f, 64, 6, 4.25f}, {10.25f, 32, 6, 7.25f}, {10.25f, 1, 32, 9.75f},
      {10.25f, 0, 32, 10.25f}, {3.5f, 255, 6, 0},      {6, 255, 6, 0},         {-0.7f, 255, 6, -0.7f},
      {-2, 0, 6, -2},          {0, 255, 1, 0},         {61, 255, 32, 29},
  };
  zorv::TerrainFields& fields = test_fields();
  // The shared fields may still hold another test's terrain, so both inputs are reset; only cell 0
  // is then used.
  std::fill_n(fields.fort_distance, zorv::FIELD_SIZE, uint8_t{0});
  std::fill_n(fields.terrain_height, zorv::FIELD_SIZE, 0.0f);
  for (const Case& c : cases) {
    // lower_for_sea changes the heights in place, so the cell has to be set again for each case,
    // or the drops would add up.
    fields.terrain_height[0] = c.height;
    fields.fort_distance[0] = c.distance;
    zorv::lower_for_sea(fields, c.sea);
    // An exact comparison works because the lowered heights are multiples of a quarter, which a
    // float holds exactly, and -0.7 is expected back untouched.
    EXPECT_EQ(fields.terrain_height[0], c.lowered) << c.height << " at distance " << int(c.distance) << ", sea " << c.sea;
  }
}

// Relief 4 far from the site, on a field whose highest point scales to 120:
// up to 48 nothing more happens, above it one factor brings 120 down to 61.5.
TEST(Settings, HighReliefScalesPeaksByOneFactor) {
  struct Case {
    float height, scaled;
  };
  // Times 4, the heights 12, 20, 29 and 30 become 48, 80, 116 and 120. The part above 48 shrinks
  // by (61.5 - 48) / (120 - 48) = 13.5 / 72 = 0.1875, so 80 ends at 48 + 32 * 0.1875 = 54 and 116
  // at 60.75.
  const Case cases[] = {{-1, -4}, {10, 40}, {12, 48}, {20, 48 + 32 * 13.5 / 72}, {29, 48 + 68 * 13.5 / 72}, {30, 61.5f}};
  zorv::TerrainFields& fields = test_fields();
  std::fill_n(fields.fort_distance, zorv::FIELD_SIZE, uint8_t{255});
  std::fill_n(fields.terrain_height, zorv::FIELD_SIZE, 0.0f);
  // The heights must share one field, since the factor comes from its highest point, here 30 * 4 =
  // 120. Without the 30 the expected values for 20 and 29 would no longer hold.
  for (size_t i = 0; i < std::size(cases); ++i) fields.terrain_height[i * 1000] = cases[i].height;
  zorv::scale_relief(fields, 4);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(fields.terrain_height[i * 1000], static_cast<float>(cases[i].scaled)) << cases[i].height;
}

TEST(Settings, TreesZeroLeavesNoPlants) {
  // The fort is still drawn in this map, so the count means something only while neither fort nor
  // ground uses one of these colours. Adding a plant colour means adding it here too.
  const uint32_t plant_colours[] = {0x80604020u, 0x80507040u, 0x80206020u, 0x80204020u};
  Options options;
  options.trees = 0;
  const Map map = zorv::generate(1, options);
  int plants = 0;
  for (int x = 0; x < zorv::MAP_SIZE_X; ++x)
    for (int y = 0; y < zorv::MAP_SIZE_Y; ++y)
      for (int z = 0; z < zorv::MAP_HEIGHT; ++z)
        if (map.solid(x, y, z))
          for (uint32_t colour : plant_colours) plants += map.colour(x, y, z) == colour;
  EXPECT_EQ(plants, 0);
}

// One density draw per visited grid point and nothing else.
TEST(Settings, TreesZeroDrawsOncePerGridPoint) {
  test_stream().rand_seed(1);
  zorv::generate_terrain(test_map(), test_stream(), test_fields());
  // The terrain stage draws from the same stream, so its draws are taken off before the
  // comparison.
  const uint64_t before = test_stream().draws_since_seed();
  zorv::plant_vegetation(test_map(), test_stream(), test_fields(), 0);
  uint64_t grid_points = 0;
  // Must follow the planter's own grid: from 6 in steps of 6, with 504 the last value because 504
  // + 7 = 511. That makes 84 values along each axis, before the points in the plant-free zone are
  // left out.
  for (int x = 6; x + 7 < 512; x += 6)
    for (int y = 6; y + 7 < 512; y += 6) grid_points += !zorv::PLANT_FREE_ZONE.contains(x, y);
  EXPECT_EQ(test_stream().draws_since_seed() - before, grid_points);
}

TEST(Settings, DensityIsScaledAndHeldAtOne) {
  EXPECT_EQ(zorv::scaled_vegetation_density(6, 1), zorv::vegetation_density(6));
  EXPECT_EQ(zorv::scaled_vegetation_density(6, 0.5), zorv::vegetation_density(6) * 0.5);
  // This holds only while the plain density at 6 is at least a third. At 498 the density is taken
  // to be 0, which no factor can raise.
  EXPECT_EQ(zorv::scaled_vegetation_density(6, 3), 1.0);
  EXPECT_EQ(zorv::scaled_vegetation_density(498, 3), 0.0);
}

// The terrain and the vegetation alone, as the stages make them.
TEST(Settings, NoFortIsTheTerrainAndVegetation) {
  Options options;
  options.no_fort = true;
  // The SHA-256 of seed 1's terrain-and-vegetation reference file, unpacked.
  EXPECT_EQ(sha256_of_map(zorv::generate(1, options)),
            "a5b7fa6320a99925ec5fabfb591e065544f33e0578d04d1953a475a93d731680");
  // Both stages draw from one stream, so they must run in this order straight after seeding to
  // match what generate() does with the same seed.
  test_stream().rand_seed(12345);
  zorv::generate_terrain(test_map(), test_stream(), test_fields());
  zorv::plant_vegetation(test_map(), test_stream(), test_fields());
  EXPECT_TRUE(same_voxels(zorv::generate(12345, options), test_map()));
}

TEST(Settings, SameMapAtEveryThreadCount) {
  const std::vector<Options> combinations = {
      with_texts({{"fort", "north"}, {"relief", "2.5"}, {"trees", "0.5"}}),
      with_texts({{"relief", "4"}, {"sea", "6"}}),
      with_texts({{"fort", "west"}, {"relief", "0.25"}, {"trees", "3"}, {"no-fort", "true"}}),
  };
  for (Options options : combinations) {
    options.threads = 1;
    const std::string one = sha256_of_map(zorv::generate(7, options));
    // 0 leaves the number of threads to the library; the map must not depend on what it picks.
    options.threads = 0;
    EXPECT_EQ(sha256_of_map(zorv::generate(7, options)), one) << zorv::settings_arguments(options);
  }
}

TEST(Settings, BadTextsAreRefusedWithTheirRange) {
  struct Case {
    const char *name, *text, *message;
  };
  // Texts just past a bound, such as 0.2499 and 4.0001, catch a check that rounds first. The
  // others show that a number must fill the whole text, with no space, plus sign or trailing
  // letter, and that names are case-sensitive.
  const Case cases[] = {
      {"relief", "5", "relief must be a number from 0.25 to 4, not '5'"},
      {"relief", "0.2", "relief must be a number from 0.25 to 4, not '0.2'"},
      {"relief", "0.2499", "relief must be a number from 0.25 to 4, not '0.2499'"},
      {"relief", "4.0001", "relief must be a number from 0.25 to 4, not '4.0001'"},
      {"trees", "3.0001", "trees must be a number from 0 to 3, not '3.0001'"},
      {"relief", "", "relief must be a number from 0.25 to 4, not ''"},
      {"relief", "2x", "relief must be a number from 0.25 to 4, not '2x'"},
      {"relief", " 2", "relief must be a number from 0.25 to 4, not ' 2'"},
      {"relief", "nan", "relief must be a number from 0.25 to 4, not 'nan'"},
      {"relief", "2,5", "relief must be a number from 0.25 to 4, not '2,5'"},
      {"trees", "-0.1", "trees must be a number from 0 to 3, not '-0.1'"},
      {"trees", "inf", "trees must be a number from 0 to 3, not 'inf'"},
      {"trees", "1e9", "trees must be a number from 0 to 3, not '1e9'"},
      {"sea", "-1", "sea must be a whole number from 0 to 32, not '-1'"},
      {"sea", "33", "sea must be a whole number from 0 to 32, not '33'"},
      {"sea", "2.5", "sea must be a whole number from 0 to 32, not '2.5'"},
      {"sea", "6.0", "sea must be a whole number from 0 to 32, not '6.0'"},
      {"sea", "+6", "sea must be a whole number from 0 to 32, not '+6'"},
      {"sea", "", "sea must be a whole number from 0 to 32, not ''"},
      {"sea", "99999999999", "sea must be a whole number from 0 to 32, not '99999999999'"},
      {"fort", "up", "fort must be east, west, north or south, not 'up'"},
      {"fort", "East", "fort must be east, west, north or south, not 'East'"},
      {"no-fort", "1", "no-fort must be true or false, not '1'"},
      {"height", "2", "unknown setting 'height' (the settings are fort, relief, sea, trees and no-fort)"},
  };
  for (const Case& c : cases) {
    Options options;
    const auto problem = zorv::set_setting(options, c.name, c.text);
    // An assertion, not an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(problem) << c.name << " " << c.text;
    EXPECT_EQ(*problem, c.message);
    // settings_arguments names only what differs from the defaults, so an empty text shows that
    // the refused value left no trace.
    EXPECT_EQ(zorv::settings_arguments(options), "") << "left as they were";
  }
}

TEST(Settings, EdgesOfTheRangesAreAccepted) {
  const Options options = with_texts({{"relief", "0.25"}, {"trees", "0"}});
  EXPECT_EQ(options.relief, 0.25);
  EXPECT_EQ(with_texts({{"relief", "4"}, {"trees", "3"}}).trees, 3.0);
  // Exponents are accepted as a way of writing a number, so "1e9" in the test above is refused for
  // its size and not for its form.
  EXPECT_EQ(with_texts({{"relief", "1e-0"}}).relief, 1.0);
  EXPECT_EQ(with_texts({{"sea", "0"}}).sea, 0);
  EXPECT_EQ(with_texts({{"sea", "32"}}).sea, 32);
}

TEST(Settings, OutOfRangeOptionsGenerateNothing) {
  Options options;
  options.relief = 0;
  EXPECT_EQ(*zorv::check_options(options), "relief must be a number from 0.25 to 4, not 0");
  Map map;
  // Marks a column so that a call which clears or draws before checking its options would be
  // noticed.
  map.fill_column(3, 3, 0, 63, 0x80ffffffu);
  EXPECT_EQ(zorv::generate_into(map, 1, options), std::errc::invalid_argument);
  EXPECT_TRUE(map.solid(3, 3, 63)) << "the map is left as it was";
  EXPECT_THROW(zorv::generate(1, options), std::invalid_argument);
  // Starting again from the defaults leaves one wrong setting at a time, so the message can only
  // be about that one.
  options = Options{};
  // A NaN compares false with both bounds, so a check asking only whether the value is below the
  // lowest or above the highest would let it through.
  options.trees = std::nan("");
  EXPECT_EQ(*zorv::check_options(options), "trees must be a number from 0 to 3, not nan");
  options = Options{};
  options.sea = 33;
  EXPECT_EQ(*zorv::check_options(options), "sea must be a whole number from 0 to 32, not 33");
  options = Options{};
  options.fort_side = static_cast<FortSide>(9);
  EXPECT_EQ(*zorv::check_options(options), "fort must be east, west, north or south");
}

TEST(Settings, ArgumentsNameWhatDiffersAndReadBack) {
  EXPECT_EQ(zorv::settings_arguments(Options{}), "");
  Options options = with_texts({{"fort", "north"}, {"relief", "2"}, {"no-fort", "true"}});
  EXPECT_EQ(zorv::settings_arguments(options), "--fort north --relief 2 --no-fort");
  // The sum is 0.30000000000000004 as a double, not 0.3. A shorter text would read back as a
  // different number and could give a different map.
  options.trees = 0.1 + 0.2;  // needs all 17 digits
  options.sea = 6;
  const std::string words = zorv::settings_arguments(options);
  // The order is fixed and not that of setting: trees was set before sea but comes after it.
  EXPECT_EQ(words, "--fort north --relief 2 --sea 6 --trees 0.30000000000000004 --no-fort");
  EXPECT_EQ(with_texts({{"trees", "0.30000000000000004"}}).trees, options.trees);
}

TEST(Settings, EachSettingsTextReadsBackToIt) {
  // The texts are deliberately not in their shortest form: "1e-0" has to come back as "1" and "07"
  // as "7".
  const Options options =
      with_texts({{"fort", "south"}, {"relief", "1e-0"}, {"sea", "07"}, {"trees", "0.1"}, {"no-fort", "true"}});
  Options again;
  for (const char* name : {"fort", "relief", "sea", "trees", "no-fort"})
    ASSERT_FALSE(zorv::set_setting(again, name, zorv::setting_text(options, name))) << name;
  // Relief is at its default here and so is missing from both argument texts; the check of its own
  // text below covers it.
  EXPECT_EQ(zorv::settings_arguments(again), zorv::settings_arguments(options));
  EXPECT_EQ(zorv::setting_text(options, "fort"), "south");
  EXPECT_EQ(zorv::setting_text(options, "relief"), "1");
  EXPECT_EQ(zorv::setting_text(options, "sea"), "7");
  EXPECT_EQ(zorv::setting_text(Options{}, "no-fort"), "false");
  // A name that is no setting gives an empty text instead of an error.
  EXPECT_EQ(zorv::setting_text(options, "threads"), "");
}

TEST(CSettings, DefaultsGiveTheGoldenBytes) {
  zorv_settings settings;
  // The struct starts uninitialised, so the defaults have to be filled in before a field is
  // changed.
  zorv_default_settings(&settings);
  settings.flags = ZORV_START_REGIONS;
  const GoldenMap& golden = recorded_maps.back();
  // The flag above is set by hand, so the test stops here if the last recorded map was made
  // without start regions.
  ASSERT_TRUE(golden.start_regions);
  unsigned char* data = nullptr;
  size_t size = 0;
  ASSERT_EQ(zorv_generate_vxl_with(golden.seed, &settings, &data, &size), 0);
  EXPECT_EQ(sha256_of_bytes(data, size), golden.sha256);
  zorv_free(data);
}

TEST(CSettings, SettingsFromTextsGiveTheSameMapAsOptions) {
  zorv_settings settings;
  zorv_default_settings(&settings);
  char message[128];
  ASSERT_EQ(zorv_set_setting(&settings, "fort", "south", message, sizeof message), 0);
  ASSERT_EQ(zorv_set_setting(&settings, "relief", "0.5", message, sizeof message), 0);
  ASSERT_EQ(zorv_set_setting(&settings, "trees", "2", message, sizeof message), 0);
  ASSERT_EQ(zorv_set_setting(&settings, "sea", "5", message, sizeof message), 0);
  EXPECT_EQ(settings.fort_side, ZORV_FORT_SOUTH);
  EXPECT_EQ(settings.sea, 5);
  // The buffer was never initialised, so a successful call has to write an empty text itself;
  // callers can then read the message whatever the result.
  EXPECT_STREQ(message, "");
  unsigned char* data = nullptr;
  size_t size = 0;
  ASSERT_EQ(zorv_generate_vxl_with(5, &settings, &data, &size), 0);
  const Options options = with_texts({{"fort", "south"}, {"relief", "0.5"}, {"trees", "2"}, {"sea", "5"}});
  // The C call returns encoded bytes and the C++ call a map, so the two meet in the sum of the
  // encoded form.
  EXPECT_EQ(sha256_of_bytes(data, size), sha256_of_map(zorv::generate(5, options)));
  zorv_free(data);
}

TEST(CSettings, BadSettingsAreRefusedWithAMessage) {
  zorv_settings settings;
  zorv_default_settings(&settings);
  // Too short on purpose: 32 bytes hold 31 characters and the terminator, which cuts the message
  // after "0 t".
  char message[32];
  EXPECT_EQ(zorv_set_setting(&settings, "trees", "4", message, sizeof message), EINVAL);
  EXPECT_STREQ(message, "trees must be a number from 0 t") << "cut to fit, terminated";
  EXPECT_EQ(settings.trees, 1.0);
  // A caller that wants no message may pass a null buffer of size 0 and still gets the error code.
  EXPECT_EQ(zorv_set_setting(&settings, "trees", "4", nullptr, 0), EINVAL);

  struct Case {
    void (*spoil)(zorv_settings&);
    const char* message;
  };
  // Each entry spoils one field of a default struct, which is how a C caller could bypass
  // zorv_set_setting. Side 4 is the first value past the four sides, 0 to 3.
  const Case cases[] = {
      {[](zorv_settings& s) { s.relief = 8; }, "relief must be a number from 0.25 to 4, not 8"},
      {[](zorv_settings& s) { s.sea = -1; }, "sea must be a whole number from 0 to 32, not -1"},
      {[](zorv_settings& s) { s.fort_side = 4; }, "fort must be east, west, north or south"},
      {[](zorv_settings& s) { s.flags = 0x80u; }, "unknown flags"},
  };
  for (const Case& c : cases) {
    zorv_settings spoilt;
    zorv_default_settings(&spoilt);
    c.spoil(spoilt);
    char text[128];
    EXPECT_EQ(zorv_check_settings(&spoilt, text, sizeof text), EINVAL);
    EXPECT_STREQ(text, c.message);
    unsigned char* data = reinterpret_cast<unsigned char*>(1);
    size_t size = 7;
    // The generating call makes the same checks itself, so a caller that skipped
    // zorv_check_settings is refused too, with both outputs reset from their junk values.
    EXPECT_EQ(zorv_generate_vxl_with(1, &spoilt, &data, &size), EINVAL) << c.message;
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
  }
  unsigned char* data = nullptr;
  size_t size = 0;
  // Null settings are an error and do not stand for the defaults.
  EXPECT_EQ(zorv_generate_vxl_with(1, nullptr, &data, &size), EINVAL);
}

}  // namespace
