#include "picture/picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "fixture.h"
#include "support/test_support.h"

namespace zorv {

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A PNG read back through libpng, as any viewer would see it.
struct DecodedPng {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  Rgb at(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return {p[0], p[1], p[2]};
  }
};

DecodedPng read_png(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  DecodedPng png;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << image.message;
    return png;
  }
  image.format = PNG_FORMAT_RGB;
  png.width = static_cast<int>(image.width);
  png.height = static_cast<int>(image.height);
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr)) << image.message;
  return png;
}

class FixturePicture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    map_ = new VxlMap(decode_or_fail(write_fixture_file(dir_->file("fixture.vxl"))));
  }
  static void TearDownTestSuite() {
    delete map_;
    delete dir_;
  }
  DecodedPng written(const Picture& picture) {
    std::string error;
    EXPECT_TRUE(write_png(picture, dir_->file("picture.png"), error)) << error;
    return read_png(dir_->file("picture.png"));
  }
  static TempDir* dir_;
  static VxlMap* map_;
};

TempDir* FixturePicture::dir_ = nullptr;
VxlMap* FixturePicture::map_ = nullptr;

struct PixelCase {
  const char* what;
  int x, y;
  Rgb expected;
};

// Top view: colour x (0.7 + 0.3 height / 63), plus 0.04 per voxel (at most 4)
// that the column stands above its top-left neighbour.
const std::vector<PixelCase> TOP_PIXELS = {
    {"water, height 0", 50, 200, {34, 67, 134}},
    {"grass, height 10", 20, 20, {48, 96, 36}},
    {"cube top, height 35", 302, 302, {194, 42, 28}},
    {"cube edge lit from the top left", 300, 300, {230, 49, 33}},
    {"tower on the corner, height 63", 0, 0, {255, 255, 0}},
};

TEST_F(FixturePicture, TopViewIsOnePixelPerColumn) {
  const DecodedPng png = written(render_top_view(*map_));
  ASSERT_EQ(png.width, 512);
  ASSERT_EQ(png.height, 512);
  for (const PixelCase& c : TOP_PIXELS) EXPECT_EQ(png.at(c.x, c.y), c.expected) << c.what;
}

TEST_F(FixturePicture, ScaleDrawsEveryPixelAsABlock) {
  const DecodedPng png = written(scale_picture(render_top_view(*map_), 3));
  ASSERT_EQ(png.width, 1536);
  ASSERT_EQ(png.height, 1536);
  for (const PixelCase& c : TOP_PIXELS)
    for (int dy = 0; dy < 3; ++dy)
      for (int dx = 0; dx < 3; ++dx) EXPECT_EQ(png.at(c.x * 3 + dx, c.y * 3 + dy), c.expected) << c.what;
}

// Iso view: a voxel (x, y, file z) fills a 4 x 4 box at left 2 (x - y) + 1022,
// top x + y + 2 z; its top face is the middle 2 x 2, lit by 0.8 + 0.2 height / 63.
const std::vector<PixelCase> ISO_PIXELS = {
    {"background", 0, 0, {0, 0, 0}},
    {"top of the corner tower (0, 0)", 1023, 0, {255, 255, 0}},
    {"ground at (256, 256), height 10", 1024, 512 + 2 * 53 + 1, {53, 106, 40}},
    {"the bottom voxel's +y side on the map's front edge at (300, 511)", 600, 811 + 2 * 63 + 2, {40, 80, 30}},
    {"the bottom voxel's +x side on the map's front edge at (511, 300)", 1447, 811 + 2 * 63 + 2, {31, 61, 23}},
};

TEST_F(FixturePicture, IsoViewShowsTheWholeMapFromAbove) {
  const DecodedPng png = written(render_iso_view(*map_));
  ASSERT_EQ(png.width, 2048);
  ASSERT_EQ(png.height, 1152);
  for (const PixelCase& c : ISO_PIXELS) EXPECT_EQ(png.at(c.x, c.y), c.expected) << c.what;
}

TEST_F(FixturePicture, WritingIntoAMissingFolderFailsAndLeavesNoFile) {
  std::string error;
  EXPECT_FALSE(write_png(render_top_view(*map_), dir_->file("missing/picture.png"), error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(file_size(dir_->file("missing/picture.png")), -1);
}

}  // namespace

}  // namespace zorv
