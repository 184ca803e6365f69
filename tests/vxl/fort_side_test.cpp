/*
 * Generates one map per case, encodes and decodes it, and checks that find_fort_side, given only
 * the decoded map, returns the side set in the options, or nullopt where there is no fort.
 */
#include "vxl/fort_side.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "zorv/generator.hpp"

namespace zorv {

namespace {

struct FortCase {
  const char* name;
  std::int32_t seed;
  Options options;
  std::optional<FortSide> found;
};

Options turned(FortSide side, double relief = 1) {
  Options options;
  options.fort_side = side;
  options.relief = relief;
  return options;
}

TEST(FindFortSide, ReadsTheSideFromTheCurtainWall) {
  // A side is still set here, so nullopt is expected even though the options name north.
  Options no_fort = turned(FortSide::north);
  no_fort.no_fort = true;
  // The outlines recolour some columns, and the side must still read as south.
  Options outlined = turned(FortSide::south);
  outlined.start_regions = true;
  const FortCase cases[] = {
      {"east", 1, turned(FortSide::east), FortSide::east},
      {"west, steep", 2, turned(FortSide::west, 4), FortSide::west},
      {"north, flat", 3, turned(FortSide::north, 0.25), FortSide::north},
      {"south with start-region outlines", 4, outlined, FortSide::south},
      {"no fort", 5, no_fort, std::nullopt},
  };
  for (const FortCase& c : cases) {
    const VxlMap map = decode_or_fail(encode_vxl(generate(c.seed, c.options)));
    EXPECT_EQ(find_fort_side(map), c.found) << c.name;
  }
  // A map of another making, without a fort.
  TempDir dir;
  // The fixture has corner towers and a pillar, so tall structures alone must not count as a fort.
  EXPECT_EQ(find_fort_side(decode_or_fail(write_fixture_file(dir.file("fixture.vxl")))), std::nullopt);
}

}  // namespace

}  // namespace zorv
