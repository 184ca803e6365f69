/*
 * Checks the warnings that vxl_check gives for maps that decode well but may misbehave: missing
 * bottom voxels, floating pieces, flat start regions and columns with an empty top list. Most maps
 * here are built straight from bit masks, one 64-bit word per column, and go to vxl_check without
 * a file. Where the stored form matters, the map is encoded and decoded first. The encoder tests
 * belong to the same subject, as one of its options avoids the empty top list.
 */
#include "vxl/vxl_check.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "support/test_support.h"

namespace zorv {

namespace {

// vxl_bits(from, to) sets bits from..to - 1. Bit z is file z, counted from the top, so bit 63 is
// the bottom layer.
constexpr uint64_t GROUND = vxl_bits(60, 64);  // the lowest four layers

// A voxel is held up through shared faces alone. In the edge case, column 0 is solid from z 50 and
// column 1 has one voxel at z 49: its neighbour at z 49 is air, so it floats although it touches
// (0, z 50) along an edge.
struct FloatingCase {
  const char* name;
  std::vector<uint64_t> columns;  // a row of columns, x = 0, 1, ...
  uint64_t voxels;
  uint64_t pieces;
};

const std::vector<FloatingCase> FLOATING = {
    {"all on the ground", {GROUND, GROUND, GROUND}, 0, 0},
    {"a piece over air in its own column", {GROUND | vxl_bits(40, 42), GROUND, GROUND}, 2, 1},
    {"an overhang held by the next column", {GROUND | vxl_bits(40, 60), GROUND | vxl_bits(40, 41), GROUND}, 0, 0},
    {"touching a grounded voxel only along an edge", {vxl_bits(50, 64), vxl_bits(49, 50), 0}, 1, 1},
    {"no wrap across the map's edge", {vxl_bits(40, 41), 0, vxl_bits(40, 64)}, 1, 1},
    {"two pieces", {vxl_bits(10, 11) | GROUND, 0, vxl_bits(10, 12) | GROUND}, 3, 2},
    {"a piece spread over columns", {vxl_bits(10, 11), vxl_bits(10, 11), vxl_bits(10, 11)}, 3, 1},
};

class Floating : public ::testing::TestWithParam<FloatingCase> {};

TEST_P(Floating, CountsVoxelsAndPiecesWithNoFacePathToTheBottom) {
  const FloatingCase& c = GetParam();
  VxlMap map = vxl_empty_map(static_cast<int>(c.columns.size()), 1);
  // No colours are given, since the expected counts follow from the solid bits.
  for (size_t x = 0; x < c.columns.size(); ++x) vxl_set_column(map, int(x), 0, c.columns[x], 0, {});
  const VxlWarnings warnings = vxl_check(map);
  EXPECT_EQ(warnings.floating_voxels, c.voxels);
  EXPECT_EQ(warnings.floating_pieces, c.pieces);
}

// The names become test names, which gtest wants unique and made of letters, digits and
// underscores, so two rows must not share a name.
INSTANTIATE_TEST_SUITE_P(Vxl, Floating, ::testing::ValuesIn(FLOATING),
                         [](const auto& info) { return case_name(info.param.name); });

TEST(VxlCheck, FixtureWarnings) {
  TempDir dir;
  const VxlWarnings warnings = vxl_check(decode_or_fail(write_fixture_file(dir.file("fixture.vxl"))));
  // The whole list is compared, so the order of the texts counts, and so does the absence of
  // others: the pillar's arm is held and not reported. The cube's top lies at height 35, which is
  // file z 63 - 35 = 28.
  EXPECT_EQ(vxl_warning_texts(warnings),
            (std::vector<std::string>{
                "1 column has no solid bottom voxel (the first is column (100, 50))",
                "216 solid voxels in 1 piece are not connected to the bottom layer (the first is column (300, 300), "
                "z = 28 counted from the top)",
                "the blue start region has no ground above the bottom layer"}));
}

// Counts of one and of more read right: "1 column has", "2 columns have".
TEST(VxlCheck, WarningTextsAgreeWithTheirCounts) {
  VxlWarnings one;
  one.columns_without_bottom = 1;
  one.floating_voxels = 1;
  one.floating_pieces = 1;
  VxlWarnings more = one;
  more.columns_without_bottom = 2;
  more.floating_voxels = 2;
  more.floating_pieces = 2;
  const std::vector<std::string> one_texts = vxl_warning_texts(one), more_texts = vxl_warning_texts(more);
  ASSERT_EQ(one_texts.size(), 2u);
  ASSERT_EQ(more_texts.size(), 2u);
  // The compared prefixes end before the part that names the first column, which these hand-made
  // warnings don't set. The verb follows the voxel count, not the pieces: the fixture's text says
  // "216 solid voxels in 1 piece are".
  EXPECT_EQ(one_texts[0].substr(0, 34), "1 column has no solid bottom voxel");
  EXPECT_EQ(more_texts[0].substr(0, 37), "2 columns have no solid bottom voxel ");
  EXPECT_EQ(one_texts[1].substr(0, 47), "1 solid voxel in 1 piece is not connected to th");
  EXPECT_EQ(more_texts[1].substr(0, 50), "2 solid voxels in 2 pieces are not connected to th");
}

TEST(VxlCheck, EmptyMapWarnsOfEverything) {
  const VxlWarnings warnings = vxl_check(vxl_empty_map(512, 512));
  EXPECT_EQ(warnings.columns_without_bottom, 262144u);
  EXPECT_EQ(warnings.bottom_x, 0);
  EXPECT_EQ(warnings.bottom_y, 0);
  // Without voxels nothing can float, so this count stays 0 while all 512 x 512 columns lack a
  // bottom.
  EXPECT_EQ(warnings.floating_voxels, 0u);
  EXPECT_EQ(warnings.flat_start_regions, (std::vector<std::string>{"blue", "green"}));
}

// The raised column takes its region off the list of flat ones, so a column outside both leaves
// blue and green listed. Turned north, an unturned x becomes y = 511 - x, which takes the blue
// region's 16..128 to 495..383.
struct RegionCase {
  const char* name;
  int x, y;  // one column raised above the bottom layer
  std::vector<std::string> flat;
  FortSide side = FortSide::east;  // how the map was turned
};

// The regions run to x 128 and y 384 inclusive, as zorvgen -d outlines them.
const std::vector<RegionCase> REGIONS = {
    {"raised outside both", 200, 200, {"blue", "green"}},
    {"raised at the blue region's far corner", 128, 384, {"green"}},
    {"raised just past the blue region", 129, 384, {"blue", "green"}},
    {"raised at the green region's first corner", 384, 128, {"blue"}},
    {"raised at the green region's far corner", 495, 384, {"blue"}},
    {"raised just past the green region", 496, 300, {"blue", "green"}},
    // Turned with the fort to the north, the blue region lies at x 128..384, y 383..495.
    {"raised in the blue region of a map turned north", 200, 450, {"green"}, FortSide::north},
    {"raised where the blue region is unturned, turned north", 100, 200, {"blue", "green"}, FortSide::north},
    {"raised in the green region of a map turned west", 100, 200, {"blue"}, FortSide::west},
};

class StartRegion : public ::testing::TestWithParam<RegionCase> {};

TEST_P(StartRegion, IsFlatWhenEveryColumnTopsOutAtTheBottomLayer) {
  VxlMap map = vxl_empty_map(512, 512);
  // The solid bits are set directly, bottom layer everywhere; the next line gives one column a
  // second voxel on top of it.
  for (int k = 0; k < map.columns(); ++k) map.solid[k] = vxl_bits(63, 64);
  map.solid[map.column_index(GetParam().x, GetParam().y)] = vxl_bits(62, 64);
  EXPECT_EQ(vxl_check(map, GetParam().side).flat_start_regions, GetParam().flat);
}

INSTANTIATE_TEST_SUITE_P(Vxl, StartRegion, ::testing::ValuesIn(REGIONS),
                         [](const auto& info) { return case_name(info.param.name); });

// A 3 x 3 map solid from top to bottom: neighbours beyond the map count as
// solid, so no voxel is exposed and every column starts with S = 0, E = 255.
VxlMap solid_block() {
  VxlMap map = vxl_empty_map(3, 3);
  for (int k = 0; k < map.columns(); ++k) map.solid[k] = vxl_bits(0, 64);
  return map;
}

TEST(VxlCheck, WarnsOfAnEmptyTopListAtTheTopLayerNamingTheFirstColumn) {
  VxlMap map = solid_block();
  vxl_set_column(map, 0, 0, vxl_bits(0, 64), vxl_bits(0, 1), {FIXTURE_GRASS});  // this one stores its top colour
  // Goes through the file form, where a column without a stored top colour gets S = 0, E = 255. Of
  // the nine columns one has a colour at z 0, which leaves eight, and the first of them is (1, 0)
  // because x runs fastest. The map has no floating voxel and is too small for start regions, so
  // this is the one warning.
  const VxlWarnings warnings = vxl_check(decode_or_fail(vxl_encode(map), 3, 3));
  EXPECT_EQ(warnings.columns_with_empty_top_list, 8u);
  EXPECT_TRUE(warnings.any());
  const std::vector<std::string> texts = vxl_warning_texts(warnings);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("portability: 8 columns"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("(the first is column (1, 0))"), std::string::npos) << texts[0];
}

TEST(VxlCheck, ColumnsBelowTheTopLayerNeverHaveTheEmptyForm) {
  VxlMap map = vxl_empty_map(2, 1);
  // Air at z 0 makes the top start 1, and the empty form needs S = 0.
  vxl_set_column(map, 0, 0, vxl_bits(1, 64), 0, {});
  EXPECT_EQ(vxl_check(map).columns_with_empty_top_list, 0u);
}

TEST(VxlEncode, DefaultKeepsTheEmptyTopListWhileNewWritersStoreTheTopColour) {
  VxlMap map = vxl_empty_map(1, 1);
  vxl_set_column(map, 0, 0, vxl_bits(0, 64), 0, {});
  // The bytes are length, S, E and A. E is S - 1 for a span without top colours, and for S = 0
  // that wraps to 255. With the option E becomes 0, so the top run is z 0 alone and one colour
  // follows.
  EXPECT_EQ(vxl_encode(map), (std::vector<uint8_t>{0x00, 0x00, 0xff, 0x00}));
  // With no stored colour in the column the top voxel is grey.
  EXPECT_EQ(vxl_encode(map, {.colour_solid_tops = true}),
            (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00, 0x80, 0x80, 0x80, 0x80}));
}

TEST(VxlEncode, NewWritersGiveTheTopVoxelTheNearestStoredColourBelow) {
  VxlMap map = solid_block();
  // The colour at z 5 is copied up to z 0 and also stays where it was. The other columns hold no
  // colour at all, so their tops turn grey.
  vxl_set_column(map, 1, 1, vxl_bits(0, 64), vxl_bits(5, 6), {FIXTURE_ROCK});
  const VxlMap again = decode_or_fail(vxl_encode(map, {.colour_solid_tops = true}), 3, 3);
  EXPECT_EQ(vxl_check(again).columns_with_empty_top_list, 0u);
  EXPECT_EQ(again.colour_at(again.column_index(1, 1), 0), FIXTURE_ROCK);
  EXPECT_EQ(again.colour_at(again.column_index(1, 1), 5), FIXTURE_ROCK);
  EXPECT_EQ(again.colour_at(0, 0), VXL_NO_COLOUR_GREY);
  EXPECT_EQ(again.solid, map.solid);
}

TEST(VxlCheck, TinyMapsHaveNoStartRegions) { EXPECT_TRUE(vxl_check(vxl_empty_map(4, 4)).flat_start_regions.empty()); }

}  // namespace

}  // namespace zorv
