/*
 * Feeds the decoder and the file reader hand-written bytes. Single columns that follow the format
 * are decoded, compared with their bit masks and encoded again; broken ones must be refused with
 * the offset, column and reason of the fault. Truncated files and the largest possible column test
 * the limits, and the last tests cover reading from disk, where an oversized file must be turned
 * down. In these byte lists a span starts with length, S, E and A, followed by its colours.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "fixture.h"
#include "support/test_support.h"
#include "vxl/vxl.h"

namespace zorv {

namespace {

using Bytes = std::vector<uint8_t>;

// Takes the left side by value, so a chain of pieces can build up a file in one expression.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A colour word with the given blue byte, as the file stores it.
Bytes colour(uint8_t blue) { return {blue, 0x20, 0x40, 0x80}; }
// The blue byte counts up from first_blue: colours(3, 10) gives 10, 11 and 12, the z of three
// voxels in a row.
Bytes colours(int count, uint8_t first_blue) {
  Bytes bytes;
  for (int i = 0; i < count; ++i) bytes = bytes + colour(static_cast<uint8_t>(first_blue + i));
  return bytes;
}

// Length 0 marks the last span of a column. S = 64 and E = 63 = S - 1 mean no top run, so the
// column is air down to the bottom. It is defined before the tables because they copy it while
// they are initialised.
const Bytes EMPTY_COLUMN = {0, 64, 63, 0};

// The length counts 4-byte words, header included. What remains after the header and the top
// colours are bottom colours, which end just above the next span's A. In {3, 20, 20, 0} that is 3
// - 1 - 1 = 1 bottom colour; with A = 26 next it belongs to z 25, and z 26..29 are air before S =
// 30.
struct ValidCase {
  const char* name;
  Bytes file;  // one column
  uint64_t solid;
  uint64_t coloured;
  bool written_by_the_generator;  // so re-encoding gives the same bytes
};

const std::vector<ValidCase> VALID_COLUMNS = {
    {"no solid voxel", EMPTY_COLUMN, 0, 0, true},
    {"solid throughout, top hidden", {0, 0, 255, 0}, ~0ull, 0, true},
    {"one exposed voxel over a hidden run", Bytes{0, 53, 53, 0} + colour(53), vxl_bits(53, 64), vxl_bits(53, 54), true},
    {"bottom colours above a second air run",
     Bytes{3, 20, 20, 0} + colour(20) + colour(25) + Bytes{0, 30, 30, 26} + colour(30),
     vxl_bits(20, 26) | vxl_bits(30, 64), vxl_bits(20, 21) | vxl_bits(25, 26) | vxl_bits(30, 31), true},
    {"exposed run down to the bottom", Bytes{2, 10, 10, 0} + colour(10) + Bytes{0, 40, 63, 40} + colours(24, 40),
     vxl_bits(10, 64), vxl_bits(10, 11) | vxl_bits(40, 64), true},
    {"next span without air after a side opening",
     Bytes{5, 10, 10, 0} + colour(10) + colours(3, 30) + Bytes{0, 33, 32, 33}, vxl_bits(10, 64),
     vxl_bits(10, 11) | vxl_bits(30, 33), true},
    {"colours stored for hidden voxels", Bytes{0, 10, 20, 0} + colours(11, 10), vxl_bits(10, 64), vxl_bits(10, 21),
     true},
    {"a top run split between top and bottom colours", Bytes{4, 10, 11, 0} + colours(3, 10) + Bytes{0, 64, 63, 13},
     vxl_bits(10, 13), vxl_bits(10, 13), false},
    {"air down to the bottom after a solid run", Bytes{2, 5, 5, 0} + colour(5) + Bytes{0, 64, 63, 6}, vxl_bits(5, 6),
     vxl_bits(5, 6), true},
};

class ValidColumn : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ValidColumn, DecodesToItsVoxelsAndColours) {
  const ValidCase& c = GetParam();
  const VxlMap map = decode_or_fail(c.file, 1, 1);
  // The file holds a single column, so its voxels are at index 0.
  EXPECT_EQ(map.solid[0], c.solid);
  EXPECT_EQ(map.coloured[0], c.coloured);
  // Every fixture colour has the voxel's z as its blue byte.
  EXPECT_EQ(map.colours.size(), size_t(std::popcount(c.coloured)));
  // colours holds one entry per set bit of coloured, so a wrong blue byte here means that a colour
  // was given to the wrong voxel.
  for (int z = 0; z < 64; ++z)
    if (map.has_colour(0, z)) {
      EXPECT_EQ(map.colour_at(0, z), 0x80402000u | uint32_t(z)) << "z " << z;
    }
  // Some valid files use a form that the encoder doesn't choose. The split run stores z 12 as a
  // bottom colour although it continues the top run 10..11, so its bytes may change while its
  // voxels may not.
  if (c.written_by_the_generator) {
    EXPECT_EQ(vxl_encode(map), c.file);
  }
  // Whatever the encoding, re-encoding keeps every voxel and colour.
  const VxlMap again = decode_or_fail(vxl_encode(map), 1, 1);
  EXPECT_EQ(again.solid, map.solid);
  EXPECT_EQ(again.coloured, map.coloured);
  EXPECT_EQ(again.colours, map.colours);
}

INSTANTIATE_TEST_SUITE_P(Vxl, ValidColumn, ::testing::ValuesIn(VALID_COLUMNS),
                         [](const auto& info) { return case_name(info.param.name); });

// The offset points at the byte at fault: 1, 2 or 3 within a header for S, E or A, the header's
// start for a bad length, the list's start for missing colours. With a first span of 4 + 2 x 4 =
// 12 bytes, a wrong A in the second is at 12 + 3 = 15. Bottom colours that reach into the top run
// are blamed on the earlier span's length, although they show once the next A is known.
struct BrokenCase {
  const char* name;
  Bytes file;  // a map of 2 x 1 columns
  uint64_t offset;
  int x, y;
  const char* what;
};

const std::vector<BrokenCase> BROKEN_FILES = {
    {"empty file", {}, 0, 0, 0, "file ends after 0 of 2 columns"},
    {"span header cut off", EMPTY_COLUMN + Bytes{0, 64}, 4, 1, 0,
     "span header is cut off: 2 of its 4 bytes are in the file"},
    {"next span header missing", Bytes{2, 5, 5, 0} + colour(5), 8, 0, 0, "span header is cut off: 0 of its 4 bytes"},
    {"colour list cut off", EMPTY_COLUMN + Bytes{0, 60, 61, 0} + colour(1) + Bytes{1, 2}, 8, 1, 0,
     "colour list is cut off: 2 colours need 8 bytes, 6 are in the file"},
    {"top start above 64", Bytes{0, 65, 64, 0} + EMPTY_COLUMN, 1, 0, 0, "top start S = 65 is above 64"},
    {"top end above top start - 1", Bytes{0, 10, 5, 0} + EMPTY_COLUMN, 2, 0, 0,
     "top end E = 5 is neither S - 1 nor within S..63 (S = 10)"},
    {"top end past the bottom", Bytes{0, 10, 64, 0} + EMPTY_COLUMN, 2, 0, 0, "top end E = 64 is neither"},
    {"top end 255 without top start 0", Bytes{0, 5, 255, 0} + EMPTY_COLUMN, 2, 0, 0, "top end E = 255 is neither"},
    {"air start below top start", EMPTY_COLUMN + Bytes{0, 10, 9, 12}, 7, 1, 0,
     "air start A = 12 is above top start S = 10"},
    {"air start not 0 in a first span", Bytes{0, 10, 9, 5} + EMPTY_COLUMN, 3, 0, 0,
     "air start A = 5 in the first span of a column, where it must be 0"},
    {"air start inside the previous top run",
     Bytes{3, 10, 11, 0} + colours(2, 10) + Bytes{0, 20, 19, 11} + EMPTY_COLUMN, 15, 0, 0,
     "air start A = 11 lies above the end of the previous span's top run (E = 11)"},
    {"bottom colours over the top run", Bytes{4, 10, 11, 0} + colours(3, 10) + Bytes{0, 20, 19, 12} + EMPTY_COLUMN, 0,
     0, 0, "1 bottom colour would reach above the end of the top run (E = 11, next air start A = 12)"},
    {"length too small for the top colours", Bytes{1, 10, 11, 0} + colours(2, 10) + EMPTY_COLUMN, 0, 0, 0,
     "length 1 is too small for the span's 2 top colours"},
    {"an empty span that does not move down", Bytes{1, 0, 255, 0} + EMPTY_COLUMN + EMPTY_COLUMN, 7, 0, 0,
     "air start A = 0 repeats the previous span's: that span is empty"},
    {"fewer columns", EMPTY_COLUMN, 4, 1, 0, "file ends after 1 of 2 columns"},
    {"more columns", EMPTY_COLUMN + EMPTY_COLUMN + EMPTY_COLUMN, 8, 1, 0,
     "more than 2 columns: 4 bytes follow the last column, starting with another column"},
    {"bytes after the last column", EMPTY_COLUMN + EMPTY_COLUMN + Bytes{7, 7}, 8, 1, 0,
     "2 bytes after the last column"},
    {"one byte after the last column", EMPTY_COLUMN + EMPTY_COLUMN + Bytes{7}, 8, 1, 0, "1 byte after the last column"},
    {"span header cut off after one byte", EMPTY_COLUMN + Bytes{0}, 4, 1, 0,
     "span header is cut off: 1 of its 4 bytes is in the file"},
    {"one colour cut off", EMPTY_COLUMN + Bytes{0, 63, 63, 0} + Bytes{1}, 8, 1, 0,
     "colour list is cut off: 1 colour needs 4 bytes, 1 is in the file"},
    {"length too small for one top colour", Bytes{1, 10, 10, 0} + colour(10) + EMPTY_COLUMN, 0, 0, 0,
     "length 1 is too small for the span's 1 top colour"},
};

class BrokenFile : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFile, IsRefusedWithWhereAndWhat) {
  const BrokenCase& c = GetParam();
  VxlMap map;
  VxlFault fault;
  ASSERT_FALSE(vxl_decode(c.file.data(), c.file.size(), 2, 1, map, fault));
  EXPECT_EQ(fault.offset, c.offset) << fault.what;
  EXPECT_EQ(fault.x, c.x);
  EXPECT_EQ(fault.y, c.y);
  // rfind from position 0 tests for a prefix, so a row may give just the start of the message.
  EXPECT_EQ(fault.what.rfind(c.what, 0), 0u) << fault.what;
}

INSTANTIATE_TEST_SUITE_P(Vxl, BrokenFile, ::testing::ValuesIn(BROKEN_FILES),
                         [](const auto& info) { return case_name(info.param.name); });

TEST(VxlFaultText, NamesOffsetAndColumn) {
  EXPECT_EQ(vxl_fault_text({1234, 5, 7, "top start S = 70 is above 64"}),
            "offset 1234, column (5, 7): top start S = 70 is above 64");
  // Coordinates of -1 stand for a fault that belongs to no column, and the text then leaves the
  // column out.
  EXPECT_EQ(vxl_fault_text({9, -1, -1, "file is too big"}), "offset 9: file is too big");
}

TEST(VxlDecode, EveryCutOfAValidFileIsRefused) {
  const Bytes file = Bytes{3, 20, 20, 0} + colour(20) + colour(25) + Bytes{0, 30, 30, 26} + colour(30) +
                     Bytes{5, 10, 10, 0} + colours(4, 1) + Bytes{0, 33, 32, 33};
  // The whole file has to decode, or the refusals below would prove nothing. It has two columns of
  // 20 and 24 bytes; cut at 20, the first is complete and just the missing second column gives the
  // cut away.
  decode_or_fail(file, 2, 1);
  for (size_t length = 0; length < file.size(); ++length) {
    VxlMap map;
    VxlFault fault;
    EXPECT_FALSE(vxl_decode(file.data(), length, 2, 1, map, fault)) << "cut at " << length;
  }
}

TEST(VxlDecode, EmptyFileOfAFullSizeMap) {
  VxlMap map;
  VxlFault fault;
  // A null pointer goes with size 0, so the decoder has to find the file's end before it reads a
  // byte.
  ASSERT_FALSE(vxl_decode(nullptr, 0, 512, 512, map, fault));
  EXPECT_EQ(vxl_fault_text(fault), "offset 0, column (0, 0): file ends after 0 of 262144 columns");
}

TEST(VxlMaxFileSize, BoundsEveryColumnAtSixtyFiveSpansAndSixtyFourColours) {
  // 65 spans x 4 bytes + 64 colours x 4 bytes = 516 bytes per column.
  EXPECT_EQ(vxl_max_file_size(512, 512), 262144ull * 516);
  // The largest column the rules allow: a span per voxel, each with one colour.
  Bytes column;
  // Each span has S = E = A = z: one coloured voxel and no air before it. Length 2 is the header
  // and that colour, so no bottom colours are left. With the closing span the column takes 64 x 8
  // + 4 = 516 bytes, exactly the bound.
  for (int z = 0; z < 64; ++z) column = column + Bytes{2, uint8_t(z), uint8_t(z), uint8_t(z)} + colour(uint8_t(z));
  column = column + Bytes{0, 64, 63, 64};
  EXPECT_LE(column.size(), vxl_max_file_size(1, 1));
  const VxlMap map = decode_or_fail(column, 1, 1);
  EXPECT_EQ(map.solid[0], ~0ull);
  EXPECT_EQ(map.coloured[0], ~0ull);
}

TEST(VxlReadFile, RefusesASparseTwoGigabyteFileFromItsSize) {
  TempDir dir;
  const std::string path = dir.file("huge.vxl");
  // The file is sparse: it has the size but takes hardly any space on disk.
  ASSERT_EQ(std::system(("truncate -s 2G '" + path + "'").c_str()), 0);
  std::vector<uint8_t> bytes;
  std::string error;
  bool too_large = false;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(vxl_read_file(path, vxl_max_file_size(512, 512), bytes, error, too_large));
  // Reading 2 GB would take longer and fill memory, so the time limit and the empty buffer show
  // that the size alone decided. The limit in the message is 262144 x 516.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_TRUE(too_large);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(error, "file is 2147483648 bytes, more than the 135266304 bytes any well-formed map of this size can take");
}

TEST(VxlReadFile, ReadsAFileAndTellsWhyOneCannotBeRead) {
  TempDir dir;
  write_bytes(dir.file("map.vxl"), EMPTY_COLUMN);
  std::vector<uint8_t> bytes;
  std::string error;
  // Starts as true, so that the successful read has to clear it.
  bool too_large = true;
  EXPECT_TRUE(vxl_read_file(dir.file("map.vxl"), 100, bytes, error, too_large));
  EXPECT_EQ(bytes, EMPTY_COLUMN);
  EXPECT_FALSE(too_large);
  EXPECT_FALSE(vxl_read_file(dir.file("missing.vxl"), 100, bytes, error, too_large));
  EXPECT_EQ(error, "No such file or directory");
  // A file that can't be read is not reported as too large, which lets callers tell the two
  // failures apart.
  EXPECT_FALSE(too_large);
  EXPECT_FALSE(vxl_read_file(dir.path(), 100, bytes, error, too_large));
  EXPECT_EQ(error, "Is a directory");
}

TEST(VxlReadFile, StopsReadingAPipeOneBytePastTheLimit) {
  std::vector<uint8_t> bytes;
  std::string error;
  bool too_large = false;
  // The device reports no useful size and never ends, so the limit must be applied while reading;
  // without that this call would not return.
  EXPECT_FALSE(vxl_read_file("/dev/zero", 1000, bytes, error, too_large));
  EXPECT_TRUE(too_large);
}

}  // namespace

}  // namespace zorv
