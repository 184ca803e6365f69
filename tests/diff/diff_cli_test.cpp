// zorvtool diff: what counts as a change (solidity, the colours that show) and
// what does not (span layout, colours of hidden voxels), its exit statuses as
// cmp's, its JSON and its picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>

#include "export/png_image.h"
#include "maps.h"
#include "run_program.h"
#include "support/test_support.h"

namespace {

// Builds variants of one fixture map in memory, writes them to a temporary folder, runs the
// zorvtool program's diff on pairs of files and checks its exit status, standard output and
// standard error. One test takes its variants from a table of edit functions; the others make
// theirs inline. Tests share the folder and its fixture.vxl, so they write their variants under
// other names and leave that file as it is. Edits count z upward from the ground, while the map's
// masks count it from the other end.
constexpr int FILE_BOTTOM = VXL_HEIGHT - 1;  // file z of the bottom layer

// One voxel of a map changed in place; z counts up from the bottom layer.
void set_voxel(VxlMap& map, int x, int y, int z, bool solid, uint32_t colour) {
  const int column = map.column_index(x, y);
  // z 0 becomes bit VXL_HEIGHT - 1 and z 11 becomes VXL_HEIGHT - 12. z must lie in 0..VXL_HEIGHT -
  // 1, or the shift below is undefined.
  const int file_z = FILE_BOTTOM - z;
  uint64_t solid_mask = map.solid[column], coloured = map.coloured[column];
  std::vector<uint32_t> colours;
  const uint64_t bit = 1ull << file_z;
  // Both masks change together: a removed voxel must not keep a colour bit, and an added one gets
  // a bit for its colour.
  solid_mask = solid ? solid_mask | bit : solid_mask & ~bit;
  coloured = solid ? coloured | bit : coloured & ~bit;
  for (int zz = 0; zz < VXL_HEIGHT; ++zz) {
    if (!((coloured >> zz) & 1)) continue;
    // One colour per set bit, in rising file z, keeps the list in step with the mask. The other
    // voxels' colours come from the map, which is unchanged until the final call. For a removal
    // the bit is already clear, so the colour argument is never used.
    colours.push_back(zz == file_z ? colour : vxl_filled_colour(map, column, zz));
  }
  vxl_set_column(map, x, y, solid_mask, coloured, colours);
}

// Every solid voxel of a column stores a colour, hidden or not: other spans
// in the file, the same map.
void colour_every_voxel(VxlMap& map, int x, int y) {
  const int column = map.column_index(x, y);
  std::vector<uint32_t> colours;
  for (int z = 0; z < VXL_HEIGHT; ++z)
    if ((map.solid[column] >> z) & 1) colours.push_back(vxl_filled_colour(map, column, z));
  // The solid mask also serves as the colour mask, so the list must hold one entry for each solid
  // bit.
  vxl_set_column(map, x, y, map.solid[column], map.solid[column], colours);
}

// The fixture's ground stands at z 0..10 around (60, 40) and (300, 100).
struct DiffCase {
  const char* name;
  // Returns file bytes rather than a map, so that a case can also choose encoder options.
  std::function<std::vector<uint8_t>(VxlMap&)> second_file;  // from a copy of the fixture
  int status;
  std::string json_end;  // the end of the JSON line, from "made_solid"
};

// GoogleTest finds this overload by argument type and shows the case's name in failures instead of
// the struct's raw bytes.
void PrintTo(const DiffCase& diff_case, std::ostream* out) { *out << diff_case.name; }

// vxl_encode also accepts options, and default arguments are lost when a function is stored in
// std::function; this wrapper has the one-parameter form the table needs.
std::vector<uint8_t> encoded(const VxlMap& map) { return vxl_encode(map); }

// With ground at z 0..10, z 5 is hidden, z 10 is the top voxel and z 11 the first air above it.
// Box ranges include both ends.
const DiffCase CASES[] = {
    {"the same map", encoded, 0,
     R"("made_solid": 0, "made_air": 0, "recoloured": 0, "box": null, "first_column": null})"},
    {"re-encoded with other spans",
     [](VxlMap& map) {
       colour_every_voxel(map, 60, 40);
       colour_every_voxel(map, 300, 100);
       return vxl_encode(map, {.colour_solid_tops = true});
     },
     0, R"("made_solid": 0, "made_air": 0, "recoloured": 0, "box": null, "first_column": null})"},
    {"a hidden voxel recoloured",
     [](VxlMap& map) {
       colour_every_voxel(map, 60, 40);
       set_voxel(map, 60, 40, 5, true, 0x80123456u);
       return encoded(map);
     },
     0, R"("made_solid": 0, "made_air": 0, "recoloured": 0, "box": null, "first_column": null})"},
    {"one voxel added",
     [](VxlMap& map) {
       // The new voxel has a colour of its own, yet counts only as made solid, not as recoloured
       // as well.
       set_voxel(map, 60, 40, 11, true, 0x80123456u);
       return encoded(map);
     },
     1,
     R"("made_solid": 1, "made_air": 0, "recoloured": 0, "box": {"x": [60, 60], "y": [40, 40], "z": [11, 11]}, )"
     R"("first_column": [60, 40]})"},
    {"one voxel removed",
     [](VxlMap& map) {
       // Removing the top uncovers z 9, but a voxel that merely comes into view does not count as
       // recoloured.
       set_voxel(map, 300, 100, 10, false, 0);
       return encoded(map);
     },
     1,
     R"("made_solid": 0, "made_air": 1, "recoloured": 0, "box": {"x": [300, 300], "y": [100, 100], )"
     R"("z": [10, 10]}, "first_column": [300, 100]})"},
    {"one exposed voxel recoloured",
     [](VxlMap& map) {
       set_voxel(map, 300, 100, 10, true, 0x80123456u);
       return encoded(map);
     },
     1,
     R"("made_solid": 0, "made_air": 0, "recoloured": 1, "box": {"x": [300, 300], "y": [100, 100], )"
     R"("z": [10, 10]}, "first_column": [300, 100]})"},
    {"changes in two columns",
     [](VxlMap& map) {
       // The box spans both edits, while the first column is (60, 40) although it is edited
       // second: the order of edits must not matter.
       set_voxel(map, 300, 100, 10, false, 0);
       set_voxel(map, 60, 40, 11, true, 0x80123456u);
       return encoded(map);
     },
     1,
     R"("made_solid": 1, "made_air": 1, "recoloured": 0, "box": {"x": [60, 300], "y": [40, 100], )"
     R"("z": [10, 11]}, "first_column": [60, 40]})"},
};

class DiffCli : public ::testing::TestWithParam<DiffCase> {
 protected:
  // GoogleTest treats the TEST_P cases and the TEST_F tests as two suites, so this runs once for
  // each and dir_ gets a new folder each time. dir_ must be set before path() is called, which
  // dereferences it.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    write_bytes(path("fixture.vxl"), vxl_encode(fixture_map()));
  }
  static void TearDownTestSuite() { delete dir_; }
  static std::string path(const std::string& name) { return dir_->file(name); }
  static ProgramRun zorvtool(std::vector<std::string> words) {
    words.insert(words.begin(), ZORVTOOL_PATH);
    return run_program(words, dir_->path());
  }
  static TempDir* dir_;
};
TempDir* DiffCli::dir_ = nullptr;

TEST_P(DiffCli, CountsTheChange) {
  VxlMap second = fixture_map();
  const std::vector<uint8_t> bytes = GetParam().second_file(second);
  // Every case but the first writes other bytes than the fixture's.
  EXPECT_EQ(bytes == read_bytes(path("fixture.vxl")), std::string(GetParam().name) == "the same map");
  write_bytes(path("second.vxl"), bytes);
  const ProgramRun run = zorvtool({"diff", "--json", path("fixture.vxl"), path("second.vxl")});
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  EXPECT_EQ(run.err, "");
  // Stops here if the key is absent, since substr would throw on npos.
  ASSERT_NE(run.out.find("\"made_solid\""), std::string::npos) << run.out;
  // Comparing through to the final newline also shows that nothing follows the JSON object.
  EXPECT_EQ(run.out.substr(run.out.find("\"made_solid\"")), GetParam().json_end + "\n");
}

// The names in CASES must stay distinct after case_name, because GoogleTest rejects duplicate test
// names.
INSTANTIATE_TEST_SUITE_P(Cases, DiffCli, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return case_name(info.param.name); });

TEST_F(DiffCli, PrintsTheChangeAsText) {
  VxlMap second = fixture_map();
  set_voxel(second, 300, 100, 10, false, 0);
  write_bytes(path("removed.vxl"), vxl_encode(second));
  const ProgramRun run = zorvtool({"diff", path("fixture.vxl"), path("removed.vxl")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, path("fixture.vxl") + " and " + path("removed.vxl") +
                         ": the maps differ\n"
                         "differing columns: 1\n"
                         "voxels made solid: 0\n"
                         "voxels made air: 1\n"
                         "recoloured exposed voxels: 0\n"
                         "changed box: x 300..300, y 100..100, z 10..10\n"
                         "first differing column: 300, 100\n");
}

TEST_F(DiffCli, TroubleIsExitStatusTwo) {
  const std::vector<uint8_t> good = read_bytes(path("fixture.vxl"));
  write_bytes(path("cut.vxl"), std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)));
  struct Trouble {
    std::vector<std::string> words;
    std::string message;
  };
  // In the last entry the first map is itself malformed, so reading it before checking the
  // picture's path would give the other message.
  const Trouble troubles[] = {
      {{path("fixture.vxl"), path("cut.vxl")}, "zorvtool: " + path("cut.vxl") + ": malformed: "},
      {{path("missing.vxl"), path("fixture.vxl")}, "zorvtool: " + path("missing.vxl") + ": cannot read: "},
      {{path("fixture.vxl")}, "zorvtool: diff compares two maps, not 1\n"},
      {{"--colour", path("fixture.vxl"), path("fixture.vxl")}, "zorvtool: "},
      // The picture would replace a map being read: it is refused before anything is read.
      {{path("cut.vxl"), path("fixture.vxl"), "--picture", path("fixture.vxl")},
       "zorvtool: " + path("fixture.vxl") + ": the output would replace " + path("fixture.vxl") + ", which is being read"},
  };
  for (const Trouble& trouble : troubles) {
    std::vector<std::string> words{"diff"};
    words.insert(words.end(), trouble.words.begin(), trouble.words.end());
    const ProgramRun run = zorvtool(words);
    EXPECT_EQ(run.status, 2) << run.err;
    // Only the start is compared, so the details that follow a message may vary.
    EXPECT_EQ(run.err.substr(0, trouble.message.size()), trouble.message);
  }
  // The refused picture named this file as its output; its bytes must be untouched.
  EXPECT_EQ(read_bytes(path("fixture.vxl")), good);
}

// A name with control characters is shown with C escapes, as check shows it.
TEST_F(DiffCli, NamesWithControlCharactersAreEscapedInTheText) {
  write_bytes(path("new\nline.vxl"), read_bytes(path("fixture.vxl")));
  const ProgramRun run = zorvtool({"diff", path("new\nline.vxl"), path("fixture.vxl")});
  EXPECT_EQ(run.status, 0) << run.err;
  // Cuts at the first newline, so an unescaped one in the name would end the line early and fail
  // the comparison.
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
            path("new\\nline.vxl") + " and " + path("fixture.vxl") + ": the same map");
}

// The changed column in full colour over a faded map; a failed picture is trouble.
TEST_F(DiffCli, PictureHighlightsTheChangedColumns) {
  VxlMap second = fixture_map();
  set_voxel(second, 300, 100, 10, false, 0);
  set_voxel(second, 60, 40, 11, true, 0x80123456u);
  write_bytes(path("two.vxl"), vxl_encode(second));
  const ProgramRun run = zorvtool({"diff", path("fixture.vxl"), path("two.vxl"), "--picture", path("diff.png")});
  EXPECT_EQ(run.status, 1) << run.err;
  PngImage image;
  std::string error;
  ASSERT_TRUE(decode_png(read_bytes(path("diff.png")), 512, 512, image, error)) << error;
  // 786432 samples give 3 channels, 1048576 give 4; the pixel lookup steps by this count and reads
  // the first three.
  const size_t channels = image.samples.size() / (512 * 512);  // RGB, with or without alpha
  const auto pixel = [&image, channels](int x, int y) {
    const uint8_t* rgb = &image.samples[(static_cast<size_t>(y) * 512 + x) * channels];
    return std::vector<int>{rgb[0], rgb[1], rgb[2]};
  };
  EXPECT_EQ(pixel(60, 40), (std::vector<int>{0, 200, 0}));    // made solid
  EXPECT_EQ(pixel(300, 100), (std::vector<int>{230, 0, 0}));  // made air
  // Column (30, 30) is unchanged. Each highlight colour has a channel at 0, so this bound tells
  // faded from highlighted.
  for (int channel : pixel(30, 30)) EXPECT_GE(channel, 140);  // faded

  // - is standard output, holding the picture alone; the report goes to standard error.
  const ProgramRun piped = zorvtool({"diff", path("fixture.vxl"), path("two.vxl"), "--picture", "-"});
  EXPECT_EQ(piped.status, 1) << piped.err;
  const std::vector<uint8_t> picture = read_bytes(path("diff.png"));
  // The same two maps must give the same PNG byte for byte, so any report text mixed into standard
  // output would show.
  EXPECT_EQ(piped.out, std::string(picture.begin(), picture.end()));
  EXPECT_EQ(piped.err.substr(0, piped.err.find('\n')),
            path("fixture.vxl") + " and " + path("two.vxl") + ": the maps differ");
  EXPECT_FALSE(std::filesystem::exists("-"));

  const ProgramRun failed =
      zorvtool({"diff", path("fixture.vxl"), path("two.vxl"), "--picture", path("no-folder/diff.png")});
  // The maps differ, which alone would give 1; the failed write takes precedence.
  EXPECT_EQ(failed.status, 2);
  EXPECT_NE(failed.err.find("cannot write"), std::string::npos) << failed.err;
}

}  // namespace
