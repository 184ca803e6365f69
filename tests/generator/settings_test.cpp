// The map settings: the defaults are the usual maps, and each setting changes
// the map exactly as documented.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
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

double top_height_spread_outside_site(const Map& map) {
  double sum = 0, squares = 0;
  int count = 0;
  for (int x = 0; x < zorv::MAP_SIZE_X; ++x)
    for (int y = 0; y < zorv::MAP_SIZE_Y; ++y) {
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
    EXPECT_FALSE(problem) << *problem;
  }
  return options;
}

// Every setting given at its default, as a tool passes what it was told.
TEST(Settings, DefaultsGiveTheGoldenMaps) {
  Map map;
  for (const GoldenMap& golden : golden_maps()) {
    Options options = with_texts({{"fort", "east"}, {"relief", "1"}, {"trees", "1"}, {"no-fort", "false"}});
    options.start_regions = golden.start_regions;
    ASSERT_FALSE(zorv::generate_into(map, golden.seed, options));
    EXPECT_EQ(sha256_of_map(map), golden.sha256) << golden.arguments();
  }
}

// Outlines included: the turn comes after everything is drawn.
TEST(Settings, EachSideIsTheUsualMapTurned) {
  Options options;
  options.start_regions = true;
  const Map usual = zorv::generate(42, options);
  for (FortSide side : {FortSide::west, FortSide::north, FortSide::south}) {
    options.fort_side = side;
    const Map turned = zorv::generate(42, options);
    int differences = 0;
    for (int x = 0; x < zorv::MAP_SIZE_X; ++x)
      for (int y = 0; y < zorv::MAP_SIZE_Y; ++y) {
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
  const Case cases[] = {
      {FortSide::east, {10, 20}, {384, 511, 128, 383}},
      {FortSide::west, {501, 491}, {0, 127, 128, 383}},
      {FortSide::north, {20, 501}, {128, 383, 0, 127}},
      {FortSide::south, {491, 10}, {128, 383, 384, 511}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zorv::turn_column(10, 20, c.side), c.column) << zorv::fort_side_name(c.side);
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
    const double ratio = top_height_spread_outside_site(steep) / top_height_spread_outside_site(usual);
    EXPECT_NEAR(ratio, 2, 0.3) << "seed " << seed;
    int site_changes = 0;
    for (int x = zorv::FORT_SITE.x0; x <= zorv::FORT_SITE.x1; ++x)
      for (int y = zorv::FORT_SITE.y0; y <= zorv::FORT_SITE.y1; ++y)
        site_changes += top_height(usual, x, y) != top_height(steep, x, y);
    EXPECT_EQ(site_changes, 0) << "seed " << seed;
  }
}

TEST(Settings, ScaledReliefNeverReachesTheTopLayer) {
  Options options;
  options.relief = 4;
  options.trees = 0;
  options.no_fort = true;
  const Map map = zorv::generate(1, options);
  int highest = 0;
  for (int x = 0; x < zorv::MAP_SIZE_X; ++x)
    for (int y = 0; y < zorv::MAP_SIZE_Y; ++y) highest = std::max(highest, top_height(map, x, y));
  EXPECT_EQ(highest, 62);
}

TEST(Settings, TreesZeroLeavesNoPlants) {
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
  const uint64_t before = test_stream().draws_since_seed();
  zorv::plant_vegetation(test_map(), test_stream(), test_fields(), 0);
  uint64_t grid_points = 0;
  for (int x = 6; x + 7 < 512; x += 6)
    for (int y = 6; y + 7 < 512; y += 6) grid_points += !zorv::PLANT_FREE_ZONE.contains(x, y);
  EXPECT_EQ(test_stream().draws_since_seed() - before, grid_points);
}

TEST(Settings, DensityIsScaledAndHeldAtOne) {
  EXPECT_EQ(zorv::scaled_vegetation_density(6, 1), zorv::vegetation_density(6));
  EXPECT_EQ(zorv::scaled_vegetation_density(6, 0.5), zorv::vegetation_density(6) * 0.5);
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
  test_stream().rand_seed(12345);
  zorv::generate_terrain(test_map(), test_stream(), test_fields());
  zorv::plant_vegetation(test_map(), test_stream(), test_fields());
  EXPECT_TRUE(same_voxels(zorv::generate(12345, options), test_map()));
}

TEST(Settings, SameMapAtEveryThreadCount) {
  const std::vector<Options> combinations = {
      with_texts({{"fort", "north"}, {"relief", "2.5"}, {"trees", "0.5"}}),
      with_texts({{"fort", "west"}, {"relief", "0.25"}, {"trees", "3"}, {"no-fort", "true"}}),
  };
  for (Options options : combinations) {
    options.threads = 1;
    const std::string one = sha256_of_map(zorv::generate(7, options));
    options.threads = 0;
    EXPECT_EQ(sha256_of_map(zorv::generate(7, options)), one) << zorv::settings_arguments(options);
  }
}

TEST(Settings, BadTextsAreRefusedWithTheirRange) {
  struct Case {
    const char *name, *text, *message;
  };
  const Case cases[] = {
      {"relief", "5", "relief must be a number from 0.25 to 4, not '5'"},
      {"relief", "0.2", "relief must be a number from 0.25 to 4, not '0.2'"},
      {"relief", "", "relief must be a number from 0.25 to 4, not ''"},
      {"relief", "2x", "relief must be a number from 0.25 to 4, not '2x'"},
      {"relief", " 2", "relief must be a number from 0.25 to 4, not ' 2'"},
      {"relief", "nan", "relief must be a number from 0.25 to 4, not 'nan'"},
      {"relief", "2,5", "relief must be a number from 0.25 to 4, not '2,5'"},
      {"trees", "-0.1", "trees must be a number from 0 to 3, not '-0.1'"},
      {"trees", "inf", "trees must be a number from 0 to 3, not 'inf'"},
      {"trees", "1e9", "trees must be a number from 0 to 3, not '1e9'"},
      {"fort", "up", "fort must be east, west, north or south, not 'up'"},
      {"fort", "East", "fort must be east, west, north or south, not 'East'"},
      {"no-fort", "1", "no-fort must be true or false, not '1'"},
      {"height", "2", "unknown setting 'height' (the settings are fort, relief, trees and no-fort)"},
  };
  for (const Case& c : cases) {
    Options options;
    const auto problem = zorv::set_setting(options, c.name, c.text);
    ASSERT_TRUE(problem) << c.name << " " << c.text;
    EXPECT_EQ(*problem, c.message);
    EXPECT_EQ(zorv::settings_arguments(options), "") << "left as they were";
  }
}

TEST(Settings, EdgesOfTheRangesAreAccepted) {
  const Options options = with_texts({{"relief", "0.25"}, {"trees", "0"}});
  EXPECT_EQ(options.relief, 0.25);
  EXPECT_EQ(with_texts({{"relief", "4"}, {"trees", "3"}}).trees, 3.0);
  EXPECT_EQ(with_texts({{"relief", "1e-0"}}).relief, 1.0);
}

TEST(Settings, OutOfRangeOptionsGenerateNothing) {
  Options options;
  options.relief = 0;
  EXPECT_EQ(*zorv::check_options(options), "relief must be a number from 0.25 to 4, not 0");
  Map map;
  map.fill_column(3, 3, 0, 63, 0x80ffffffu);
  EXPECT_EQ(zorv::generate_into(map, 1, options), std::errc::invalid_argument);
  EXPECT_TRUE(map.solid(3, 3, 63)) << "the map is left as it was";
  EXPECT_THROW(zorv::generate(1, options), std::invalid_argument);
  options = Options{};
  options.trees = std::nan("");
  EXPECT_EQ(*zorv::check_options(options), "trees must be a number from 0 to 3, not nan");
  options = Options{};
  options.fort_side = static_cast<FortSide>(9);
  EXPECT_EQ(*zorv::check_options(options), "fort must be east, west, north or south");
}

TEST(Settings, ArgumentsNameWhatDiffersAndReadBack) {
  EXPECT_EQ(zorv::settings_arguments(Options{}), "");
  Options options = with_texts({{"fort", "north"}, {"relief", "2"}, {"no-fort", "true"}});
  EXPECT_EQ(zorv::settings_arguments(options), "--fort north --relief 2 --no-fort");
  options.trees = 0.1 + 0.2;  // needs all 17 digits
  const std::string words = zorv::settings_arguments(options);
  EXPECT_EQ(words, "--fort north --relief 2 --trees 0.30000000000000004 --no-fort");
  EXPECT_EQ(with_texts({{"trees", "0.30000000000000004"}}).trees, options.trees);
}

TEST(Settings, EachSettingsTextReadsBackToIt) {
  const Options options = with_texts({{"fort", "south"}, {"relief", "1e-0"}, {"trees", "0.1"}, {"no-fort", "true"}});
  Options again;
  for (const char* name : {"fort", "relief", "trees", "no-fort"})
    ASSERT_FALSE(zorv::set_setting(again, name, zorv::setting_text(options, name))) << name;
  EXPECT_EQ(zorv::settings_arguments(again), zorv::settings_arguments(options));
  EXPECT_EQ(zorv::setting_text(options, "fort"), "south");
  EXPECT_EQ(zorv::setting_text(options, "relief"), "1");
  EXPECT_EQ(zorv::setting_text(Options{}, "no-fort"), "false");
  EXPECT_EQ(zorv::setting_text(options, "threads"), "");
}

TEST(CSettings, DefaultsGiveTheGoldenBytes) {
  zorv_settings settings;
  zorv_default_settings(&settings);
  settings.flags = ZORV_START_REGIONS;
  const GoldenMap& golden = recorded_maps.back();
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
  EXPECT_EQ(settings.fort_side, ZORV_FORT_SOUTH);
  EXPECT_STREQ(message, "");
  unsigned char* data = nullptr;
  size_t size = 0;
  ASSERT_EQ(zorv_generate_vxl_with(5, &settings, &data, &size), 0);
  const Options options = with_texts({{"fort", "south"}, {"relief", "0.5"}, {"trees", "2"}});
  EXPECT_EQ(sha256_of_bytes(data, size), sha256_of_map(zorv::generate(5, options)));
  zorv_free(data);
}

TEST(CSettings, BadSettingsAreRefusedWithAMessage) {
  zorv_settings settings;
  zorv_default_settings(&settings);
  char message[32];
  EXPECT_EQ(zorv_set_setting(&settings, "trees", "4", message, sizeof message), EINVAL);
  EXPECT_STREQ(message, "trees must be a number from 0 t") << "cut to fit, terminated";
  EXPECT_EQ(settings.trees, 1.0);
  EXPECT_EQ(zorv_set_setting(&settings, "trees", "4", nullptr, 0), EINVAL);

  struct Case {
    void (*spoil)(zorv_settings&);
    const char* message;
  };
  const Case cases[] = {
      {[](zorv_settings& s) { s.relief = 8; }, "relief must be a number from 0.25 to 4, not 8"},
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
    EXPECT_EQ(zorv_generate_vxl_with(1, &spoilt, &data, &size), EINVAL) << c.message;
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
  }
  unsigned char* data = nullptr;
  size_t size = 0;
  EXPECT_EQ(zorv_generate_vxl_with(1, nullptr, &data, &size), EINVAL);
}

}  // namespace
