#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "map/map.h"
#include "support/test_support.h"

using namespace zorv;

namespace {

// The examples below speak of the file's z (0 = top); fill_column takes the
// generation's z (0 = bottom).
void fill_file_range(int x, int y, int top, int bottom, uint32_t colour) {
  test_map().fill_column(x, y, MAP_HEIGHT - 1 - bottom, MAP_HEIGHT - 1 - top, colour);
}

// A colour that says which file z it belongs to, so the order of the colour
// words in a span is checked too.
uint32_t colour_of_file_z(int z) { return 0x80104000u | static_cast<uint32_t>(z); }

struct FileRange {
  int top;
  int bottom;
};

void fill_ranges(int x, int y, const std::vector<FileRange>& ranges) {
  for (const FileRange& range : ranges)
    for (int z = range.top; z <= range.bottom; ++z) fill_file_range(x, y, z, z, colour_of_file_z(z));
}

// Walks the column records from the start of the file; returns the bytes of
// the record of (x, y), or nothing if the file ends early.
std::vector<uint8_t> column_record(const std::vector<uint8_t>& file, int x, int y) {
  const size_t wanted = static_cast<size_t>(y) * MAP_SIZE_X + x;
  size_t offset = 0;
  for (size_t record = 0; record <= wanted; ++record) {
    const size_t start = offset;
    for (;;) {
      if (offset + 4 > file.size()) return {};
      const uint8_t length = file[offset];
      if (length == 0) {
        const int top_colours = ((file[offset + 2] - file[offset + 1] + 1) + 256) % 256;
        offset += 4 + 4 * static_cast<size_t>(top_colours);
        break;
      }
      offset += 4 * static_cast<size_t>(length);
    }
    if (offset > file.size()) return {};
    if (record == wanted) return {file.begin() + static_cast<long>(start), file.begin() + static_cast<long>(offset)};
  }
  return {};
}

struct Span {
  uint8_t length, top_start, top_end, air_start;
  std::vector<int> colour_zs;
};

std::vector<uint8_t> span_bytes(const std::vector<Span>& spans) {
  std::vector<uint8_t> bytes;
  for (const Span& span : spans) {
    bytes.insert(bytes.end(), {span.length, span.top_start, span.top_end, span.air_start});
    for (int z : span.colour_zs) {
      const uint32_t colour = colour_of_file_z(z);
      for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(colour >> shift));
    }
  }
  return bytes;
}

std::vector<int> z_range(int from, int to) {
  std::vector<int> zs;
  for (int z = from; z <= to; ++z) zs.push_back(z);
  return zs;
}

struct SpanCase {
  const char* name;
  int x, y;
  std::vector<FileRange> column;
  std::vector<FileRange> side_neighbours;  // the same runs in all four side columns
  std::vector<Span> expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.name; }

const std::vector<SpanCase> span_cases = {
    {"ground_with_level_neighbours", 100, 100, {{53, 63}}, {{53, 63}}, {{0, 53, 53, 0, {53}}}},
    {"ground_with_lower_neighbours", 100, 100, {{53, 63}}, {{55, 63}}, {{0, 53, 54, 0, {53, 54}}}},
    {"cave_under_a_ledge",
     100,
     100,
     {{20, 25}, {30, 63}},
     {{0, 63}},
     {{3, 20, 20, 0, {20, 25}}, {0, 30, 30, 26, {30}}}},
    {"cliff_face_to_the_bottom",
     100,
     100,
     {{10, 63}},
     {{0, 39}},
     {{2, 10, 10, 0, {10}}, {0, 40, 63, 40, z_range(40, 63)}}},
    {"tunnel_beside_the_column",
     100,
     100,
     {{10, 63}},
     {{0, 29}, {33, 63}},
     {{5, 10, 10, 0, {10, 30, 31, 32}}, {0, 33, 32, 33, {}}}},
    {"no_solid_voxel", 100, 100, {}, {{0, 63}}, {{0, 64, 63, 0, {}}}},
    {"solid_over_all_layers", 100, 100, {{0, 63}}, {{0, 63}}, {{0, 0, 255, 0, {}}}},
    // At the map's edges and corners the missing neighbours count as solid.
    {"corner_low", 0, 0, {{53, 63}}, {{53, 63}}, {{0, 53, 53, 0, {53}}}},
    {"corner_high", 511, 511, {{53, 63}}, {{53, 63}}, {{0, 53, 53, 0, {53}}}},
    {"edge_full_column", 0, 300, {{0, 63}}, {{0, 63}}, {{0, 0, 255, 0, {}}}},
    {"edge_exposed_inside", 511, 7, {{53, 63}}, {{58, 63}}, {{0, 53, 57, 0, z_range(53, 57)}}},
};

class VxlSpanTest : public testing::TestWithParam<SpanCase> {};

TEST_P(VxlSpanTest, ColumnRecordMatches) {
  const SpanCase& c = GetParam();
  clear_map();
  const int offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  // Neighbours outside the map are dropped by fill_column's guard.
  for (const auto& offset : offsets) fill_ranges(c.x + offset[0], c.y + offset[1], c.side_neighbours);
  fill_ranges(c.x, c.y, c.column);
  TempDir dir;
  const std::string path = dir.file("map.vxl");
  ASSERT_TRUE(write_test_map(path.c_str()));
  EXPECT_EQ(column_record(read_bytes(path), c.x, c.y), span_bytes(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Examples, VxlSpanTest, testing::ValuesIn(span_cases),
                         [](const testing::TestParamInfo<SpanCase>& info) { return std::string(info.param.name); });

TEST(VxlWriter, EmptyMapIsOneColourlessSpanPerColumn) {
  clear_map();
  TempDir dir;
  const std::string path = dir.file("empty.vxl");
  ASSERT_TRUE(write_test_map(path.c_str()));
  const std::vector<uint8_t> bytes = read_bytes(path);
  ASSERT_EQ(bytes.size(), 1048576u);
  for (size_t i = 0; i < bytes.size(); i += 4) {
    ASSERT_EQ(bytes[i], 0) << i;
    ASSERT_EQ(bytes[i + 1], 64) << i;
    ASSERT_EQ(bytes[i + 2], 63) << i;
    ASSERT_EQ(bytes[i + 3], 0) << i;
  }
}

TEST(VxlWriter, LevelGroundEverywhereIsEightBytesPerColumn) {
  clear_map();
  for (int x = 0; x < MAP_SIZE_X; ++x)
    for (int y = 0; y < MAP_SIZE_Y; ++y) fill_file_range(x, y, 53, 63, 0x80336699u);
  TempDir dir;
  const std::string path = dir.file("level.vxl");
  ASSERT_TRUE(write_test_map(path.c_str()));
  EXPECT_EQ(file_size(path), 2097152);
  const std::vector<uint8_t> bytes = read_bytes(path);
  EXPECT_EQ(column_record(bytes, 511, 511), (std::vector<uint8_t>{0, 53, 53, 0, 0x99, 0x66, 0x33, 0x80}));
}

// Columns of varied shapes all over the map, from a fixed hash, so that every
// kind of span meets every kind of neighbour somewhere.
void fill_varied_map() {
  clear_map();
  for (int x = 0; x < MAP_SIZE_X; ++x)
    for (int y = 0; y < MAP_SIZE_Y; ++y) {
      uint32_t h = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 2246822519u;
      h ^= h >> 15;
      h *= 2246822519u;
      h ^= h >> 13;
      const int ground = static_cast<int>(h % 48);
      test_map().fill_column(x, y, 0, ground, 0x80000000u | (h & 0xffffffu));
      if (h & 0x1000000u) test_map().fill_column(x, y, ground + 3, ground + 3 + static_cast<int>((h >> 25) % 8), 0x80ff8800u);
      if (h & 0x80000000u) test_map().fill_column(x, y, static_cast<int>((h >> 4) % 20), static_cast<int>((h >> 4) % 20) + 2, 0);
    }
}

// Other tools read these files: a change that moves a single byte must fail here.
TEST(VxlWriter, VariedMapBytesArePinned) {
  fill_varied_map();
  TempDir dir;
  const std::string path = dir.file("varied.vxl");
  ASSERT_TRUE(write_test_map(path.c_str()));
  EXPECT_EQ(file_size(path), 22355032);
  EXPECT_EQ(sha256_of_file(path), "07fbcd091d2fa26c1c5d9174e3045d372420770dda991c453442f4fd74ce2ff0");
}

TEST(VxlWriter, EmptyMapBytesArePinned) {
  clear_map();
  TempDir dir;
  const std::string path = dir.file("empty.vxl");
  ASSERT_TRUE(write_test_map(path.c_str()));
  EXPECT_EQ(sha256_of_file(path), "5d3c6ae6431741cb6e3ba3f20b07c6e5f0835fca0f0606ccb38f35d85ea71d5c");
}

TEST(VxlWriter, LeavesTheMapAsItWas) {
  clear_map();
  test_map().fill_column(5, 6, 0, 2, 0x80010203u);  // the bottom three voxels while generating
  TempDir dir;
  ASSERT_TRUE(write_test_map(dir.file("map.vxl").c_str()));
  for (int z = 0; z < MAP_HEIGHT; ++z) {
    const bool bottom = z <= 2;
    EXPECT_EQ(test_map().solid(5, 6, z), bottom ? 1 : 0) << z;
    EXPECT_EQ(test_map().colour(5, 6, z), bottom ? 0x80010203u : 0u) << z;
  }
}

TEST(VxlWriter, SurfaceTestCountsOutsideNeighboursAsSolid) {
  clear_map();
  test_map().fill_column(0, 0, 0, 63, 0x80111111u);
  test_map().fill_column(1, 0, 0, 63, 0x80111111u);
  test_map().fill_column(0, 1, 0, 63, 0x80111111u);
  EXPECT_EQ(is_surface_voxel(test_map(), 0, 0, 0), 0);
  EXPECT_EQ(is_surface_voxel(test_map(), 0, 0, 63), 0);
  test_map().fill_column(1, 0, 20, 20, 0);
  EXPECT_EQ(is_surface_voxel(test_map(), 0, 0, 20), 1);
  EXPECT_EQ(is_surface_voxel(test_map(), 1, 0, 20), 0);  // air is never exposed
}

}  // namespace
