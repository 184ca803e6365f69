// What the height view and the start-region outlines show, pixel by pixel.
#include <gtest/gtest.h>

#include <bit>

#include "fixture.h"
#include "picture/picture.h"
#include "zorv/layout.hpp"
#include "zorv/zorv.hpp"

namespace zorv {

namespace {

uint32_t pixel(const Picture& picture, int x, int y) {
  const uint8_t* p = &picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3];
  return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// Rec. 601 luma, enough to order colours by lightness.
double luma(uint32_t rgb) { return 0.299 * (rgb >> 16) + 0.587 * ((rgb >> 8) & 0xff) + 0.114 * (rgb & 0xff); }

const VxlMap& fixture() {
  static const VxlMap map = [] {
    TempDir dir;
    return decode_or_fail(write_fixture_file(dir.file("fixture.vxl")));
  }();
  return map;
}

// Flat ground z 0..h everywhere (z = 0 at the bottom), every voxel coloured;
// filled directly, as column by column would take seconds.
VxlMap flat_map(int height, uint32_t colour) {
  VxlMap map = vxl_empty_map(512, 512);
  const uint64_t solid = vxl_bits(VXL_HEIGHT - 1 - height, VXL_HEIGHT);
  map.solid.assign(size_t(map.columns()), solid);
  map.coloured.assign(size_t(map.columns()), solid);
  map.colours.assign(size_t(map.columns()) * size_t(height + 1), colour);
  for (int k = 0; k <= map.columns(); ++k) map.colour_start[size_t(k)] = uint32_t(k) * uint32_t(height + 1);
  return map;
}

ViewSettings height_view(bool legend = true) {
  ViewSettings settings;
  settings.view = View::height;
  settings.legend = legend;
  return settings;
}

struct TintCase {
  const char* what;
  int x, y, height;
};

TEST(HeightView, FlatGroundShowsItsHeightsTint) {
  const TintCase cases[] = {
      {"grass, height 10", 20, 20, 10}, {"cube top, height 35", 302, 302, 35}, {"water, height 0", 50, 200, 0}};
  const Picture picture = render_height_view(fixture());
  for (const TintCase& c : cases) EXPECT_EQ(pixel(picture, c.x, c.y), height_tint(c.height)) << c.what;
}

TEST(HeightView, WaterIsBlueAndUnlikeAnyLand) {
  const uint32_t water = pixel(render_height_view(fixture()), 50, 200);
  EXPECT_EQ(water, HEIGHT_VIEW_WATER);
  const int r = water >> 16, g = (water >> 8) & 0xff, b = water & 0xff;
  EXPECT_GT(b, r + 60);
  EXPECT_GT(b, g + 60);
  for (int height = 1; height < VXL_HEIGHT; ++height) EXPECT_NE(height_tint(height), water) << height;
}

TEST(HeightView, HigherGroundIsLighter) {
  for (int height = 2; height < VXL_HEIGHT; ++height)
    EXPECT_GT(luma(height_tint(height)), luma(height_tint(height - 1))) << height;
}

TEST(HeightView, LegendBarShowsTheRampAtItsTicks) {
  for (int scale : {1, 2}) {
    ViewSettings settings = height_view();
    settings.scale = scale;
    const Picture picture = picture_of_map(fixture(), settings);
    const HeightLegendLayout legend = height_legend_layout(scale);
    ASSERT_EQ(picture.width, 512 * scale);
    ASSERT_EQ(picture.height, 512 * scale + legend.height);
    const int bar_y = 512 * scale + (legend.bar_top + legend.bar_bottom) / 2;
    for (int height : {0, 16, 32, 48, 63})
      EXPECT_EQ(pixel(picture, legend.tick_x(height), bar_y), height_tint(height)) << "scale " << scale << ", " << height;
  }
}

TEST(HeightView, NoLegendGivesTheBarePicture) {
  const Picture bare = picture_of_map(fixture(), height_view(false));
  EXPECT_EQ(bare.height, 512);
  EXPECT_TRUE(bare.rgb == render_height_view(fixture()).rgb);
}

// Every column that zorvgen -d paints is under its region's colour in the
// top view; the line is 3 pixels wide with a dark halo beyond.
TEST(StartRegionOutline, CoversTheColumnsTheDebugMapPaints) {
  Options painted;
  painted.start_regions = true;
  const VxlMap plain = decode_or_fail(encode_vxl(generate(42)));
  const VxlMap marked = decode_or_fail(encode_vxl(generate(42, painted)));
  ViewSettings settings;
  settings.start_regions = true;
  const Picture picture = picture_of_map(plain, settings);
  int painted_columns = 0;
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      const int column = plain.column_index(x, y);
      const uint32_t before = vxl_filled_colour(plain, column, std::countr_zero(plain.solid[column]));
      const uint32_t after = vxl_filled_colour(marked, column, std::countr_zero(marked.solid[column]));
      if (before == after) continue;
      ++painted_columns;
      ASSERT_EQ(pixel(picture, x, y), after & 0xffffff) << x << ", " << y;
    }
  EXPECT_GT(painted_columns, 900);
  const uint32_t blue = START_REGIONS[0].outline_colour & 0xffffff;
  for (int dx : {-1, 1}) EXPECT_EQ(pixel(picture, 128 + dx, 200), blue) << dx;
  for (int dx : {-2, 2}) EXPECT_LT(luma(pixel(picture, 128 + dx, 200)), 30) << dx;
}

TEST(StartRegionOutline, FollowsTheFortsSide) {
  ViewSettings settings;
  settings.start_regions = true;
  settings.side = FortSide::north;
  const Picture picture = picture_of_map(flat_map(10, 0x80408030u), settings);
  // The green outline's side towards the centre, x = 384, turned to y = 511 - 384.
  const Column turned = turn_column(384, 200, FortSide::north);
  EXPECT_EQ(pixel(picture, turned.x, turned.y), START_REGIONS[1].outline_colour & 0xffffff);
  EXPECT_NE(pixel(picture, 384, 200), START_REGIONS[1].outline_colour & 0xffffff);
}

// Trees stand in front of the blue outline's x = 128 side as the iso view
// sees it (higher x + y is nearer): the outline is drawn over them.
TEST(StartRegionOutline, IsDrawnOverTreesInTheIsoView) {
  const VxlMap bare = flat_map(10, 0x80408030u);
  VxlMap map = bare;
  const uint64_t tree = vxl_bits(VXL_HEIGHT - 1 - 40, VXL_HEIGHT);
  for (int y = 130; y < 380; y += 3)
    for (int x : {128, 129, 130}) vxl_set_column(map, x, y, tree, tree, std::vector<uint32_t>(41, 0x80206010u));
  ViewSettings settings;
  settings.view = View::iso;
  const Picture scene = picture_of_map(map, settings);
  const Picture bare_ground = picture_of_map(bare, settings);
  settings.start_regions = true;
  const Picture picture = picture_of_map(map, settings);
  ColumnPlacement placement;
  placement.iso = true;
  render_iso_view(map, &placement.crop);
  const uint32_t blue = START_REGIONS[0].outline_colour & 0xffffff;
  int over_trees = 0;
  for (const Rect& run : START_REGIONS[0].outline)
    for (int x = run.x0; x <= run.x1; ++x)
      for (int y = run.y0; y <= run.y1; ++y) {
        int px = 0, py = 0;
        column_pixel(placement, map, x, y, px, py);
        ASSERT_EQ(pixel(picture, px, py), blue) << x << ", " << y;
        // The ground at the outline's ground point is hidden by a tree in the scene.
        column_pixel(placement, bare, x, y, px, py);
        over_trees += pixel(picture, px, py) == blue && pixel(scene, px, py) != pixel(bare_ground, px, py);
      }
  EXPECT_GT(over_trees, 50);
}

TEST(StartRegionOutline, HasAKeyInTheBottomLeftCorner) {
  ViewSettings settings;
  settings.start_regions = true;
  const Picture bare = picture_of_map(flat_map(10, 0x80408030u), ViewSettings{});
  const Picture marked = picture_of_map(flat_map(10, 0x80408030u), settings);
  // The swatches in the team colours, one line of the key (22 pixels at label scale 2) apart.
  EXPECT_EQ(pixel(marked, 10, 470), START_REGIONS[0].outline_colour & 0xffffff);
  EXPECT_EQ(pixel(marked, 10, 492), START_REGIONS[1].outline_colour & 0xffffff);
  EXPECT_EQ(pixel(bare, 10, 470), pixel(bare, 200, 200));
}

}  // namespace

}  // namespace zorv
