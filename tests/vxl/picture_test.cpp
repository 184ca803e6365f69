#include "picture/picture.h"
#include "picture/font_text.h"

#include <gtest/gtest.h>
#include <png.h>

#include <sys/resource.h>
#include <zlib.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fixture.h"
#include "support/test_support.h"
#include "zorv/zorv.hpp"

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
    // Three bytes per pixel, rows packed without padding, and no range check: callers assert the
    // picture's size first, which also stops them on the 0 x 0 result of a failed read.
    const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return {p[0], p[1], p[2]};
  }
};

DecodedPng read_png(const std::string& path) {
  png_image image;
  // libpng's simplified reader wants the struct zeroed and its version set before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  DecodedPng png;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << image.message;
    return png;
  }
  // The format has to be chosen before PNG_IMAGE_SIZE, which takes the bytes per pixel from it.
  // Plain RGB gives three, as DecodedPng::at expects.
  image.format = PNG_FORMAT_RGB;
  png.width = static_cast<int>(image.width);
  png.height = static_cast<int>(image.height);
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr)) << image.message;
  return png;
}

class FixturePicture : public ::testing::Test {
 protected:
  // Runs once for the suite, as drawing, writing and decoding a full-size map for each test would
  // be wasteful. The folder comes first because the map's file is written into it. Tests share the
  // map and must not change it.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    map_ = new VxlMap(decode_or_fail(write_fixture_file(dir_->file("fixture.vxl"))));
  }
  static void TearDownTestSuite() {
    delete map_;
    delete dir_;
  }
  DecodedPng written(const Picture& picture) {
    // The same file name serves each call, so the picture is decoded before the next one replaces
    // it.
    const std::error_code error = write_png(picture, dir_->file("picture.png"));
    EXPECT_FALSE(error) << error.message();
    return read_png(dir_->file("picture.png"));
  }
  static TempDir* dir_;
  static VxlMap* map_;
};

TempDir* FixturePicture::dir_ = nullptr;
VxlMap* FixturePicture::map_ = nullptr;

// A place in the picture and its colour, worked out by hand. Grass at height 10 is lit by 0.7 +
// 0.3 x 10 / 63 = 0.748, which turns (64, 128, 48) into (48, 96, 36).
struct PixelCase {
  const char* what;
  int x, y;
  Rgb expected;
};

// Top view: colour x (0.7 + 0.3 height / 63) x hill shading, which is 1 on
// flat ground; the slope comes from the four neighbours' heights (central
// differences), lit from the top left at 45 degrees: 0.35 + 0.65 n.l / l.z.
const std::vector<PixelCase> TOP_PIXELS = {
    {"water, height 0", 50, 200, {34, 67, 134}},
    {"grass, height 10", 20, 20, {48, 96, 36}},
    {"cube top, height 35", 302, 302, {194, 42, 28}},
    {"cube edge facing the light: brighter than its top", 300, 300, {201, 43, 29}},
    {"cube edge facing away: darker", 305, 305, {68, 15, 10}},
    {"tower on the corner, height 63: falls away to +x and +y", 0, 0, {89, 89, 0}},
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

// The width is that of the full diamond: left edges run from 0 at (0, 511) to 2044 at (511, 0),
// plus 4 pixels. The height runs from row 0, the top of the tower at (0, 0), to row 1022 + 126 + 3
// = 1151, the foot of the one at (511, 511).
TEST_F(FixturePicture, IsoViewShowsTheWholeMapFromAbove) {
  const DecodedPng png = written(render_iso_view(*map_));
  ASSERT_EQ(png.width, 2048);
  ASSERT_EQ(png.height, 1152);
  for (const PixelCase& c : ISO_PIXELS) EXPECT_EQ(png.at(c.x, c.y), c.expected) << c.what;
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t big_endian_u32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  // The cast to unsigned char matters: where char is signed, a byte such as 0x89 would be
  // sign-extended and set all the higher bits. The caller makes sure that four bytes are there.
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The file is whole as the format defines it: the signature, then chunks whose
// lengths and CRCs add up, the last of them IEND, and nothing after it.
::testing::AssertionResult is_whole_png(const std::string& bytes) {
  static const std::string SIGNATURE = "\x89PNG\r\n\x1a\n";
  if (bytes.compare(0, SIGNATURE.size(), SIGNATURE) != 0) return ::testing::AssertionFailure() << "no signature";
  size_t at = SIGNATURE.size();
  std::string last_type;
  // A chunk takes 12 bytes besides its data: length, type and CRC, four each. A header chunk of 13
  // data bytes at offset 8 has its CRC at 8 + 8 + 13 = 29, and the next chunk starts at 33.
  while (at + 12 <= bytes.size()) {
    const uint32_t length = big_endian_u32(bytes, at);
    if (at + 12 + length > bytes.size()) return ::testing::AssertionFailure() << "chunk cut at " << at;
    const auto* type_and_data = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
    // The CRC covers the type and the data but not the length, hence 4 + length bytes from at + 4.
    if (crc32(0, type_and_data, 4 + length) != big_endian_u32(bytes, at + 8 + length))
      return ::testing::AssertionFailure() << "bad CRC at " << at;
    last_type = bytes.substr(at + 4, 4);
    at += 12 + length;
    // Stopping here leaves at just behind IEND, so that trailing bytes show up as a difference
    // from the file's size.
    if (last_type == "IEND") break;
  }
  if (last_type != "IEND") return ::testing::AssertionFailure() << "no IEND";
  if (at != bytes.size()) return ::testing::AssertionFailure() << bytes.size() - at << " bytes after IEND";
  return ::testing::AssertionSuccess();
}

TEST_F(FixturePicture, WrittenFileIsTheWholeEncodedPng) {
  const Picture picture = render_iso_view(*map_);
  const std::vector<uint8_t> encoded = encode_png(picture);
  const std::string path = dir_->file("whole.png");
  ASSERT_FALSE(write_png(picture, path));
  const std::string bytes = read_bytes(path);
  EXPECT_TRUE(is_whole_png(bytes));
  EXPECT_EQ(bytes, std::string(encoded.begin(), encoded.end()));
}

// A file-size limit stops the write part-way, as a full disk would.
TEST_F(FixturePicture, FailedWriteKeepsTheOldPictureAndLeavesNoTemporary) {
  TempDir folder;
  const std::string path = folder.file("old.png");
  std::ofstream(path, std::ios::binary) << "an older picture";
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, which the
  // test expects as file_too_large.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = saved;
  // Just the soft limit is lowered, so the process can raise it again without privileges. The
  // encoded picture must be larger than 4096 bytes for the write to fail.
  limit.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &limit);
  const std::error_code error = write_png(render_iso_view(*map_), path);
  // Limit and handler are put back before the checks, so a failed check can't leave them in force
  // for later tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(error, std::errc::file_too_large);
  EXPECT_EQ(read_bytes(path), "an older picture");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"old.png"});
}

TEST_F(FixturePicture, WritingIntoAMissingFolderFailsAndLeavesNoFile) {
  EXPECT_EQ(write_png(render_top_view(*map_), dir_->file("missing/picture.png")), std::errc::no_such_file_or_directory);
  EXPECT_EQ(file_size(dir_->file("missing/picture.png")), -1);
}

// Only the bottom layer: voxels at file z 63 fill rows x + y + 126 .. + 3.
TEST(IsoView, IsCroppedToTheMapsVoxels) {
  VxlMap map = vxl_empty_map(512, 512);
  // Filled directly: column by column, vxl_set_column takes a minute under the sanitizers.
  map.solid.assign(size_t(map.columns()), 1ull << 63);
  map.coloured.assign(size_t(map.columns()), 1ull << 63);
  map.colours.assign(size_t(map.columns()), 0x80408030u);
  for (int k = 0; k <= map.columns(); ++k) map.colour_start[size_t(k)] = uint32_t(k);
  const Picture picture = render_iso_view(map);
  EXPECT_EQ(picture.width, 2048);
  EXPECT_EQ(picture.height, 1022 + 4);
}

Picture grey_picture(int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.rgb.assign(size_t(width) * size_t(height) * 3, 200);
  return picture;
}

// The brightest channel in columns x0 <= x < x1 of the rows y0 <= y < y1.
int brightest(const Picture& picture, int x0, int x1, int y0, int y1) {
  int most = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) most = std::max<int>(most, picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3]);
  return most;
}

TEST(Label, IsWhiteTextOnADarkBoxInTheTopLeftCorner) {
  ASSERT_TRUE(font_available()) << font_path();
  Picture picture = grey_picture(200, 60);
  draw_label(picture, "1");
  const auto at = [&](int x, int y) { return picture.rgb[(size_t(y) * 200 + size_t(x)) * 3]; };
  EXPECT_EQ(brightest(picture, 0, 20, 0, 20), 255);  // the 1, in white
  EXPECT_EQ(at(0, 0), 50);                            // the dark box around it
  EXPECT_EQ(at(100, 5), 200);                         // beyond the box: untouched
  EXPECT_EQ(at(5, 50), 200);
}

// Each glyph of a UTF-8 label is the font's own (none the missing-glyph box)
// and leaves ink within its advance.
TEST(Label, DrawsEveryGlyphOfUtf8Text) {
  ASSERT_TRUE(font_available()) << font_path();
  const std::string text = "Ch\u00e2teau \u2713";
  ASSERT_TRUE(is_valid_utf8(text));
  const std::u32string points = utf8_code_points(text);
  ASSERT_EQ(points, U"Ch\u00e2teau \u2713");
  for (unsigned index : font_glyph_indices(points)) EXPECT_NE(index, 0u);
  Picture picture = grey_picture(400, 60);
  for (size_t at = 0; at < picture.rgb.size(); ++at) picture.rgb[at] = 0;
  draw_label(picture, text);
  const int size = label_size_for(400), pad = std::max(2, size / 4);
  for (size_t i = 0; i < points.size(); ++i) {
    if (points[i] == U' ') continue;
    const int x0 = pad + font_text_width(points.substr(0, i), size), x1 = pad + font_text_width(points.substr(0, i + 1), size);
    EXPECT_GT(brightest(picture, x0, x1, 0, 40), 128) << "glyph " << i;
  }
}

TEST(Label, TooLongIsCutAtItsEndWithAnEllipsis) {
  ASSERT_TRUE(font_available()) << font_path();
  const std::string text = "a label much too long for so small a picture";
  Picture cut = grey_picture(120, 40), start = grey_picture(120, 40);
  draw_label(cut, text);
  draw_label(start, "a label");
  const int size = label_size_for(120), pad = std::max(2, size / 4);
  const int start_width = pad + font_text_width(U"a label", size);
  // The start is kept: the first words are drawn as they are alone.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < start_width - 2; ++x)
      ASSERT_EQ(cut.rgb[(size_t(y) * 120 + size_t(x)) * 3], start.rgb[(size_t(y) * 120 + size_t(x)) * 3]) << x << ", " << y;
  // It ends in an ellipsis inside the picture: dots low on the line, nothing above them.
  int box_end = 0;
  while (box_end < 120 && cut.rgb[size_t(box_end) * 3] == 50) ++box_end;
  ASSERT_LT(box_end, 120);
  const int ellipsis = font_text_width(U"\u2026", size), dots = box_end - pad - ellipsis;
  EXPECT_GT(brightest(cut, dots, box_end - pad, 10, 16), 128);
  EXPECT_LT(brightest(cut, dots + 1, box_end - pad, 3, 9), 100);
}

// However long the text, the picture shows the same start: a label of
// thousands of characters (a long file name on a sheet) is cut as quickly
// as a short one.
TEST(Label, AnyLengthPastTheRoomGivesTheSameCut) {
  ASSERT_TRUE(font_available()) << font_path();
  Picture shorter = grey_picture(200, 40), longer = grey_picture(200, 40);
  draw_label(shorter, std::string(100, 'W'));
  draw_label(longer, std::string(30000, 'W'));
  EXPECT_EQ(shorter.rgb, longer.rgb);
}

TEST(Label, Utf8ValidityTable) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"plain", true}, {"\xc3\xa2", true}, {"\xe2\x9c\x93", true}, {"\xf0\x9f\x97\xba", true},
      {"\xff", false}, {"\xc3", false}, {"\xe2\x9c", false}, {"\x80", false},
      {"\xc0\xaf", false},          // overlong '/'
      {"\xed\xa0\x80", false},      // a surrogate
      {"\xf4\x90\x80\x80", false},  // past U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.text), c.valid) << c.text;
}

// The sheet's expected size in pixels. Five tiles in 2 columns need 3 rows, so 128 x 192 at 64 a
// tile; three tiles with 8 columns allowed give a sheet just 3 tiles wide.
struct SheetCase {
  int tiles, columns, tile, width, height;
};

TEST(Sheet, SizeFollowsColumnsAndTiles) {
  const SheetCase cases[] = {
      {1, 1, 64, 64, 64}, {4, 2, 64, 128, 128}, {5, 2, 64, 128, 192}, {3, 8, 100, 300, 100}, {100, 10, 32, 320, 320},
  };
  for (const SheetCase& c : cases) {
    std::vector<SheetTile> tiles(size_t(c.tiles), SheetTile{grey_picture(512, 512), "1", "", "", ""});
    const Picture sheet = compose_sheet(tiles, c.columns, c.tile);
    EXPECT_EQ(sheet.width, c.width) << c.tiles << " tiles in " << c.columns;
    EXPECT_EQ(sheet.height, c.height) << c.tiles << " tiles in " << c.columns;
  }
}

TEST(Sheet, ABadTileIsRed) {
  const std::vector<SheetTile> tiles = {{grey_picture(512, 512), "good.vxl", "", "", ""}, {{}, "bad.vxl", "malformed: x", "", ""}};
  const Picture sheet = compose_sheet(tiles, 2, 64);
  const auto red_at = [&](int x, int y) { return sheet.rgb[(size_t(y) * size_t(sheet.width) + size_t(x)) * 3]; };
  EXPECT_EQ(red_at(32, 60), 200);      // the good tile's picture
  EXPECT_EQ(red_at(64 + 32, 60), 120); // the bad one's red
}

}  // namespace

}  // namespace zorv
