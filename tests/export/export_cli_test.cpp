// zorvtool export and import as a user runs them: messages and exit statuses
// for bad input, nothing left at the target, and the .vox files read back by
// an independent reader (the npm package vox-reader).
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <sstream>

#include "export/export.h"
#include "vxl/fixture.h"
#include "maps.h"
#include "run_program.h"
#include "support/test_support.h"

using namespace zorv;

namespace {

// Runs the real zorvtool program on good and bad files and judges it by exit status, output
// streams and the bytes it writes. The fixture class fills one temporary folder with inputs before
// a suite's first test, and the tests reach it through path() and zorvtool(). A table of failing
// command lines drives one parameterised suite, while separate tests chain exports into imports
// and compare the results. The last suite has a Node script read an exported .vox and checks its
// answers against the map held in memory. Tests of one suite share the folder, so their output
// names must not clash with its inputs.
class ExportCli : public ::testing::Test {
 protected:
  // GoogleTest calls this once for each suite, and the two derived classes inherit it, so each of
  // the three suites gets a fresh folder. Suites run one after another, which is why a single
  // static pointer is enough.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    write_fixture_file(path("fixture.vxl"));
    write_bytes(path("seed1.vxl"), vxl_encode(generated_map(1)));
    write_bytes(path("junk.vxl"), {1, 2, 3});
    write_bytes(path("small.png"), flat_png(256, 256, 16, 0, 0));
    write_bytes(path("tall.png"), flat_png(512, 513, 8, 0, 0));
    write_bytes(path("rgb.png"), flat_png(512, 512, 8, 2, 100));
    std::vector<uint8_t> reddish(512 * 512 * 3, 100);
    // Three bytes per pixel, row by row: row 2, column 1 starts at byte 3 * 1025 = 3075, its red
    // sample. The table below expects the message to name exactly this pixel, so the offset and
    // that text must change together.
    reddish[3 * (512 * 2 + 1)] = 200;  // pixel (1, 2) is not grey
    write_bytes(path("reddish.png"), png_of(512, 512, 8, 2, reddish));
    // Every pixel uses palette entry 1, whose alpha is 0, so the first pixel read is already
    // transparent although the image has no alpha channel.
    write_bytes(path("see_through.png"),
                palette_png(512, 512, std::vector<uint8_t>(512 * 512, 1), {0x102030, 0x405060}, {255, 0}));
    write_bytes(path("grey8.png"), flat_png(512, 512, 8, 0, 128));
    write_bytes(path("grey_alpha.png"), flat_png(512, 512, 8, 4, 128));
    write_bytes(path("rgba.png"), flat_png(512, 512, 8, 6, 128));
    write_bytes(path("top.png"), flat_png(512, 512, 16, 0, 255));  // every column at the top layer
    const std::vector<uint8_t> png = flat_png(512, 512, 16, 0, 40);
    // Half of a valid PNG still starts with the PNG signature, so it is reported as damaged. The
    // file junk.bin has no signature at all and gets the "neither a PNG" message instead.
    write_bytes(path("cut.png"), std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() / 2)));
    write_bytes(path("junk.bin"), std::vector<uint8_t>(100, 'x'));
    // A .vox signature and one little-endian number with no chunks after them: enough for the tool
    // to take it for a .vox and apply the option rules for one, but there is no world to import.
    write_bytes(path("tiny.vox"), {'V', 'O', 'X', ' ', 150, 0, 0, 0});
    ::mkdir(path("folder").c_str(), 0755);
  }
  static void TearDownTestSuite() { delete dir_; }

  static std::string path(const std::string& name) { return dir_->file(name); }
  // Takes the words by value because the program's own path has to be put in front of them.
  static ProgramRun zorvtool(std::vector<std::string> words) {
    words.insert(words.begin(), ZORVTOOL_PATH);
    return run_program(words, dir_->path());
  }
  // Names in the folder, to see that a failed run left nothing behind.
  static std::set<std::string> listing() {
    // A set makes two listings comparable whatever order readdir returns. The entries "." and ".."
    // are in both, so they cancel out. Only names are compared, so a changed file would not show
    // here.
    std::set<std::string> names;
    DIR* folder = opendir(dir_->path().c_str());
    while (const dirent* entry = readdir(folder)) names.insert(entry->d_name);
    closedir(folder);
    return names;
  }

  // Static because GoogleTest builds a new fixture object for each test, while the folder must
  // outlive them all.
  static TempDir* dir_;
};

TempDir* ExportCli::dir_ = nullptr;

struct BadRun {
  // Also becomes the test's name through case_name, and GoogleTest needs those names to be unique
  // within the suite.
  const char* description;
  std::vector<std::string> words;  // "@name" is a file in the test folder
  // 2 for a command line that is refused as wrong usage, 1 for a file that cannot be read,
  // understood or written. It also decides how many lines of standard error the test accepts.
  int status;
  const char* err;  // a part of standard error
};

// The table is built during static initialisation, before any temporary folder exists, so file
// names carry an "@" that the test resolves later. The names missing.* and nowhere are never
// created, and folder is a real directory.
const std::vector<BadRun> BAD_RUNS = {
    {"export of a file that is not a map", {"export", "@junk.vxl", "-o", "@out.vox"}, 1, "junk.vxl: malformed"},
    {"glb of a file that is not a map", {"export", "@junk.vxl", "-o", "@out.glb"}, 1, "junk.vxl: malformed"},
    {"glb into a missing folder", {"export", "@fixture.vxl", "-o", "@nowhere/out.glb"}, 1,
     "nowhere/out.glb: cannot write: No such file or directory"},
    {"occlusion for a vox", {"export", "@fixture.vxl", "-o", "@out.vox", "--occlusion"}, 2,
     "--occlusion applies only"},
    {"export of a missing map", {"export", "@missing.vxl", "-o", "@out.vox"}, 1, "missing.vxl: cannot read"},
    {"png without a format", {"export", "@fixture.vxl", "-o", "@out.png"}, 2,
     "needs --format heightmap or --format colourmap"},
    {"unknown extension", {"export", "@fixture.vxl", "-o", "@out.obj"}, 2, "use --format vox, heightmap"},
    {"unknown format", {"export", "@fixture.vxl", "-o", "@out.png", "--format", "jpeg"}, 2, "not 'jpeg'"},
    {"surface for a picture", {"export", "@fixture.vxl", "-o", "@o.png", "--format", "heightmap", "--surface"}, 2,
     "--surface applies only"},
    {"seed that is not a number", {"export", "@fixture.vxl", "-o", "@o.txt", "--seed", "12x"}, 2, "--seed: not a seed: '12x'"},
    {"seed with a space", {"export", "@fixture.vxl", "-o", "@o.txt", "--seed", " +7"}, 2, "--seed: not a seed: ' +7'"},
    {"output into a missing folder", {"export", "@fixture.vxl", "-o", "@nowhere/out.vox"}, 1,
     "nowhere/out.vox: cannot write: No such file or directory"},
    {"output onto a folder", {"export", "@fixture.vxl", "-o", "@folder", "--format", "txt"}, 1, "folder: cannot write: Is a directory"},
    {"heightmap of the wrong size", {"import", "@small.png", "-o", "@out.vxl"}, 1,
     "small.png: the image is 256 x 256 pixels, not 512 x 512"},
    {"heightmap one row too tall", {"import", "@tall.png", "-o", "@out.vxl"}, 1, "512 x 513 pixels"},
    {"heightmap in colour", {"import", "@reddish.png", "-o", "@out.vxl"}, 1,
     "reddish.png: a heightmap must be grey, but pixel (1, 2) of this 8-bit RGB image is not"},
    {"heightmap partly transparent", {"import", "@grey_alpha.png", "-o", "@out.vxl"}, 1,
     "grey_alpha.png: a heightmap must be opaque, but pixel (0, 0) is transparent"},
    {"colour map in grey", {"import", "@grey8.png", "--colors", "@grey8.png", "-o", "@out.vxl"}, 1,
     "grey8.png: a colour map must be 8-bit RGB, RGBA or palette colour, not 8-bit grey"},
    {"colour map partly transparent", {"import", "@grey8.png", "--colors", "@rgba.png", "-o", "@out.vxl"}, 1,
     "rgba.png: a colour map must be opaque, but pixel (0, 0) is transparent"},
    {"colour map with a transparent palette colour", {"import", "@grey8.png", "--colors", "@see_through.png", "-o", "@out.vxl"}, 1,
     "see_through.png: a colour map must be opaque, but pixel (0, 0) is transparent"},
    {"colour map missing", {"import", "@grey8.png", "--colors", "@missing.png", "-o", "@out.vxl"}, 1,
     "missing.png: cannot read"},
    {"damaged png", {"import", "@cut.png", "-o", "@out.vxl"}, 1, "cut.png: damaged PNG"},
    {"neither png nor vox", {"import", "@junk.bin", "-o", "@out.vxl"}, 1, "junk.bin: neither a PNG heightmap nor"},
    {"vox without a world", {"import", "@tiny.vox", "-o", "@out.vxl"}, 1, "tiny.vox: "},
    {"colours for a vox", {"import", "@tiny.vox", "--colors", "@rgb.png", "-o", "@out.vxl"}, 2,
     "--colours goes with a heightmap"},
    {"import without output", {"import", "@grey8.png"}, 2, "--output is required"},
    {"fill for a heightmap", {"import", "@grey8.png", "--fill", "-o", "@out.vxl"}, 2,
     "--fill and --no-fill go with a .vox, not a heightmap"},
    {"fill and no fill", {"import", "@tiny.vox", "--fill", "--no-fill", "-o", "@out.vxl"}, 2,
     "give --fill or --no-fill, not both"},
    {"map named as a picture", {"import", "@grey8.png", "-o", "@out.png"}, 2, "out.png: a map is a VXL file, not .png"},
    {"map named as a world", {"import", "@grey8.png", "-o", "@out.VOX"}, 2, "a map is a VXL file, not .vox"},
    {"map named as a server file", {"import", "@grey8.png", "-o", "@out.txt"}, 2, "a map is a VXL file, not .txt"},
    {"export to standard output without a format", {"export", "@fixture.vxl", "-o", "-"}, 2,
     "-o - needs --format vox, heightmap, colourmap, txt or glb"},
};

class ExportCliBadRun : public ExportCli, public ::testing::WithParamInterface<BadRun> {};

TEST_P(ExportCliBadRun, FailsWithAMessageNamingTheFileAndLeavesNothing) {
  // A copy, since GetParam() returns a const reference to the suite's stored row.
  std::vector<std::string> words = GetParam().words;
  for (std::string& word : words)
    if (word[0] == '@') word = path(word.substr(1));
  // Taken after the set-up files exist and just before the run, so the difference is this run's
  // doing alone.
  const std::set<std::string> before = listing();
  const ProgramRun run = zorvtool(words);
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_NE(run.err.find(GetParam().err), std::string::npos) << run.err;
  // Counting lines catches a second message or a stray warning that the search for a part of the
  // text would let through.
  const long lines = std::count(run.err.begin(), run.err.end(), '\n');
  EXPECT_EQ(lines, GetParam().status == 2 ? 2 : 1) << "one message (and the help hint for usage errors): " << run.err;
  // Compares the whole folder, not just the target, so a temporary file left beside the target
  // fails too.
  EXPECT_EQ(listing(), before) << "a file was left behind";
}

// GoogleTest accepts only letters, digits and underscores in these names, and the descriptions
// contain spaces.
INSTANTIATE_TEST_SUITE_P(Export, ExportCliBadRun, ::testing::ValuesIn(BAD_RUNS),
                         [](const auto& info) { return case_name(info.param.description); });

TEST_F(ExportCli, AFailedExportLeavesTheOldFileAsItWas) {
  // The target exists beforehand and the input is malformed: a tool that truncated its output
  // before decoding the map would lose these three bytes.
  write_bytes(path("keep.vox"), {'o', 'l', 'd'});
  const ProgramRun run = zorvtool({"export", path("junk.vxl"), "-o", path("keep.vox")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(read_bytes(path("keep.vox")), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

// Every map an import makes passes the strict check, the top layer included.
TEST_F(ExportCli, ImportedMapsPassTheStrictCheck) {
  // These exports are the inputs of the imports below, so a failure must stop the test here.
  ASSERT_EQ(zorvtool({"export", path("seed1.vxl"), "-o", path("h.png"), "--format", "heightmap"}).status, 0);
  ASSERT_EQ(zorvtool({"export", path("seed1.vxl"), "-o", path("c.png"), "--format=colormap"}).status, 0);
  ASSERT_EQ(zorvtool({"export", path("fixture.vxl"), "-o", path("w.vox")}).status, 0);
  // The spellings of earlier releases (colormap, --colors) still work.
  ASSERT_EQ(zorvtool({"export", path("seed1.vxl"), "-o", path("c2.png"), "--format", "colourmap"}).status, 0);
  // Equal bytes show that both spellings choose the same format, and that writing the picture
  // twice gives the same file.
  EXPECT_EQ(read_bytes(path("c2.png")), read_bytes(path("c.png")));
  // Each row must end with its output path, because the loop passes the last word on to the check.
  const std::vector<std::vector<std::string>> imports = {
      {"import", path("h.png"), "--colors", path("c.png"), "-o", path("from_images.vxl")},
      {"import", path("h.png"), "--colours", path("c.png"), "-o", path("from_images2.vxl")},
      {"import", path("grey8.png"), "-o", path("from_grey8.vxl")},
      {"import", path("top.png"), "-o", path("from_top.vxl")},
  };
  for (const auto& words : imports) {
    const ProgramRun run = zorvtool(words);
    ASSERT_EQ(run.status, 0) << run.err;
    const ProgramRun check = zorvtool({"check", "--strict", words[words.size() - 1]});
    EXPECT_EQ(check.status, 0) << check.out;
  }
  // The .vox comes back as the fixture, whose floating cube and hole the check still reports.
  ASSERT_EQ(zorvtool({"import", path("w.vox"), "-o", path("from_vox.vxl")}).status, 0);
  // Byte equality holds because the fixture has few enough colours for the .vox palette to keep
  // them all unchanged.
  EXPECT_EQ(read_bytes(path("from_vox.vxl")), read_bytes(path("fixture.vxl")));
}

TEST_F(ExportCli, TxtNamesTheSeed) {
  // The seed is above 2147483647, the largest signed 32-bit value, so it wraps: 3000000000 -
  // 4294967296 = -1294967296.
  ASSERT_EQ(zorvtool({"export", path("fixture.vxl"), "-o", path("seeded.txt"), "--seed", "3000000000"}).status, 0);
  const std::vector<uint8_t> bytes = read_bytes(path("seeded.txt"));
  const std::string text(bytes.begin(), bytes.end());
  // The name comes from the output file, seeded.txt, not from the input map fixture.vxl.
  EXPECT_NE(text.find("name = 'seeded'\n"), std::string::npos) << text;
  EXPECT_NE(text.find("from seed -1294967296."), std::string::npos) << text;  // wrapped as zorvgen wraps it
}

// A --surface export comes back solid, saying so; --no-fill keeps it hollow.
TEST_F(ExportCli, ASurfaceExportIsFilledWithANote) {
  ASSERT_EQ(zorvtool({"export", path("seed1.vxl"), "--surface", "-o", path("shell.vox")}).status, 0);
  const ProgramRun filled = zorvtool({"import", path("shell.vox"), "-o", path("filled.vxl")});
  ASSERT_EQ(filled.status, 0) << filled.err;
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(filled.err.rfind("zorvtool: " + path("shell.vox") + ": note: every voxel has an air neighbour", 0), 0u)
      << filled.err;
  EXPECT_EQ(std::count(filled.err.begin(), filled.err.end(), '\n'), 1);
  // Looks for this one warning only; the check may report other things about the map.
  EXPECT_EQ(zorvtool({"check", path("filled.vxl")}).out.find("no solid bottom voxel"), std::string::npos);
  // The same shell without filling must give the warning, which proves that its absence above
  // comes from the fill and not from a changed wording.
  const ProgramRun hollow = zorvtool({"import", path("shell.vox"), "--no-fill", "-o", path("hollow.vxl")});
  ASSERT_EQ(hollow.status, 0) << hollow.err;
  EXPECT_EQ(hollow.err, "");
  EXPECT_NE(zorvtool({"check", path("hollow.vxl")}).out.find("no solid bottom voxel"), std::string::npos);
}

// "-" as the output is standard output, byte for byte what the file gets,
// with nothing else on it and no file named "-".
TEST_F(ExportCli, DashWritesTheOutputToStandardOutput) {
  ASSERT_EQ(zorvtool({"export", path("seed1.vxl"), "-o", path("h.png"), "--format", "heightmap"}).status, 0);
  // The rows leave out -o, which the loop adds. Each export and sheet row names its format because
  // neither "-" nor the .out extension tells the tool which one is meant.
  const std::vector<std::vector<std::string>> runs = {
      {"export", "@seed1.vxl", "--format", "vox"},
      {"export", "@seed1.vxl", "--format", "vox", "--surface"},
      {"export", "@seed1.vxl", "--format", "heightmap"},
      {"export", "@seed1.vxl", "--format", "colormap"},
      {"export", "@seed1.vxl", "--format", "txt", "--seed", "1"},
      {"import", "@h.png"},
      {"sheet", "@seed1.vxl", "@fixture.vxl", "--tile", "64", "-q", "--format", "png"},
  };
  for (std::vector<std::string> words : runs) {
    for (std::string& word : words)
      if (word[0] == '@') word = path(word.substr(1));
    // The two commands differ only in their output. Each row overwrites seed1.out, so it has to be
    // read back before the next one runs.
    std::vector<std::string> to_file = words, to_stdout = words;
    to_file.insert(to_file.end(), {"-o", path("seed1.out")});
    to_stdout.insert(to_stdout.end(), {"-o", "-"});
    const ProgramRun file_run = zorvtool(to_file);
    ASSERT_EQ(file_run.status, 0) << file_run.err;
    const ProgramRun piped = zorvtool(to_stdout);
    ASSERT_EQ(piped.status, 0) << piped.err;
    const std::vector<uint8_t> file_bytes = read_bytes(path("seed1.out"));
    // The .txt names the map after its own file, or on standard output after the map's: seed1 either way.
    EXPECT_EQ(piped.out, std::string(file_bytes.begin(), file_bytes.end())) << words[0] << " " << words.back();
    // The whole of standard error must equal what the file run printed, so messages move to the
    // other stream instead of mixing with the data or disappearing.
    EXPECT_EQ(piped.err, file_run.out) << "what went to standard output goes to standard error";
  }
  EXPECT_NE(access("-", F_OK), 0) << "a file named - in the working folder";
}

// ---- the independent reader

struct ReadBack {
  std::vector<std::array<int, 3>> sizes;
  std::vector<long> counts;
  // One entry per translation the reader reports, with the text "null" where there is none; the
  // first is such an entry, so there is one more than there are models.
  std::vector<std::string> translations;
  std::vector<std::array<int, 3>> samples;  // rgb, or -1s for "no voxel"
};

// Parses the reader's one line of JSON, which read_vox.js keeps plain.
ReadBack parse_read_back(const std::string& json) {
  ReadBack back;
  const auto section = [&](const std::string& key) {
    // The 4 covers two quotes, the colon and the opening bracket, so the key must be present and
    // written without spaces.
    const size_t from = json.find("\"" + key + "\":[") + key.size() + 4;
    // Starts at 1 because the opening bracket is already passed; counting depth lets nested arrays
    // through. For "counts":[5,7] the scan stops one past the closing bracket, and the substring
    // drops it, leaving 5,7.
    int depth = 1;
    size_t to = from;
    while (depth > 0 && to < json.size()) depth += json[to] == '[' ? 1 : json[to] == ']' ? -1 : 0, ++to;
    return json.substr(from, to - from - 1);
  };
  // Flattens nested arrays into one list by blanking the punctuation: [[256,256,64]] gives 256,
  // 256, 64. The caller has to know how many numbers belong together.
  const auto numbers = [](std::string text) {
    for (char& c : text)
      if (c == '[' || c == ']' || c == ',' || c == '"') c = ' ';
    std::vector<long> values;
    std::istringstream in(text);
    for (std::string word; in >> word;) values.push_back(word == "null" ? -1 : std::stol(word));
    return values;
  };
  const std::vector<long> sizes = numbers(section("sizes"));
  // Testing k + 2 rather than subtracting from the size keeps an empty list from wrapping round.
  for (size_t k = 0; k + 2 < sizes.size(); k += 3) back.sizes.push_back({int(sizes[k]), int(sizes[k + 1]), int(sizes[k + 2])});
  back.counts = numbers(section("counts"));
  // Splitting at commas works because the three numbers of a translation are separated by spaces.
  std::istringstream translations(section("translations"));
  for (std::string item; std::getline(translations, item, ',');)
    back.translations.push_back(item.size() > 1 && item[0] == '"' ? item.substr(1, item.size() - 2) : item);
  const std::string samples = section("samples");
  // Steps over each item and its comma: 5 characters for null, or 2 past the closing bracket. In
  // null,[1,2,3] the position goes 0, 5, 13, which is past the end and stops the loop.
  for (size_t at = 0; at < samples.size();) {
    if (samples.compare(at, 4, "null") == 0) {
      back.samples.push_back({-1, -1, -1});
      at += 5;
      continue;
    }
    const size_t end = samples.find(']', at);
    const std::vector<long> rgb = numbers(samples.substr(at, end - at + 1));
    back.samples.push_back({int(rgb[0]), int(rgb[1]), int(rgb[2])});
    at = end + 2;
  }
  return back;
}

class IndependentReader : public ExportCli, public ::testing::WithParamInterface<bool> {};

// The fixture has fewer than 255 colours, so every voxel keeps its colour exactly.
TEST_P(IndependentReader, ReadsTheModelsVoxelCountsAndColours) {
  // Without Node or the package the test is skipped, so the rest of the suite still runs on such a
  // machine.
  const std::string reader = std::string(NODE_TOOLS) + "/node_modules/vox-reader/package.json";
  if (find_in_path("node").empty() || ::access(reader.c_str(), R_OK) != 0)
    GTEST_SKIP() << "vox-reader is not installed in tools/node: run scripts/setup";
  const bool surface = GetParam();
  // Both parameter values run in the same folder, so each writes its own file.
  const std::string out = path(surface ? "reader_surface.vox" : "reader_full.vox");
  std::vector<std::string> words = {"export", path("fixture.vxl"), "-o", out};
  if (surface) words.push_back("--surface");
  ASSERT_EQ(zorvtool(words).status, 0);

  const VxlMap& map = fixture_map();
  std::vector<long> expected_counts(4, 0);
  std::vector<std::string> asked;
  std::vector<std::array<int, 3>> expected_colours;
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      const int column = map.column_index(x, y);
      // The .vox y axis runs opposite to the map's, and the world is cut into 2 x 2 models of 256
      // columns a side. For x = 300, y = 10: vox_y is 501 and the model is 1 * 2 + 1 = 3. This
      // numbering must match the model order in the file.
      const int vox_y = 511 - y, model = (vox_y / 256) * 2 + x / 256;
      const uint64_t voxels = surface ? vxl_exposed_voxels(map, x, y) : map.solid[column];
      expected_counts[size_t(model)] += std::popcount(voxels);
      // Every 997th column: its top voxel, one hidden voxel (if any) and one air voxel.
      if (column % 997 != 0 || !voxels) continue;
      // Adds the question and its answer together, so index k means the same voxel in both lists.
      // Map layer 0 is the top while .vox z points up, hence 63 - z: x = 300, y = 10, z = 20 is
      // asked as 3:44,245,43.
      const auto ask = [&](int z, bool present) {
        asked.push_back(std::to_string(model) + ":" + std::to_string(x % 256) + "," + std::to_string(vox_y % 256) +
                        "," + std::to_string(63 - z));
        const uint32_t rgb = vxl_filled_colour(map, column, z);
        expected_colours.push_back(present ? std::array<int, 3>{int(rgb >> 16 & 255), int(rgb >> 8 & 255), int(rgb & 255)}
                                           : std::array<int, 3>{-1, -1, -1});
      };
      // The lowest set bit is the highest voxel. An empty mask would give 64, which is no layer,
      // but such columns were skipped above.
      const int top = std::countr_zero(voxels);
      ask(top, true);
      // A solid voxel with no air neighbour is in the full export with its colour and must be
      // absent from the surface one.
      const uint64_t hidden = map.solid[column] & ~vxl_exposed_voxels(map, x, y);
      if (hidden) ask(std::countr_zero(hidden), !surface);
      // At layer 0 there is nothing above to ask about; z would be 64, outside the model.
      if (top > 0) ask(top - 1, false);
    }
  std::vector<std::string> argv = {"node", std::string(NODE_TOOLS) + "/read_vox.js", out};
  argv.insert(argv.end(), asked.begin(), asked.end());
  const ProgramRun run = run_program(argv, dir_->path());
  ASSERT_EQ(run.status, 0) << run.err;
  const ReadBack back = parse_read_back(run.out);
  EXPECT_EQ(back.sizes, (std::vector<std::array<int, 3>>(4, {256, 256, 64})));
  EXPECT_EQ(back.counts, expected_counts);
  // Each offset is a model's centre: 128 is half of 256, so the four models meet at the origin,
  // and 32 is half of 64, so they stand on z = 0.
  EXPECT_EQ(back.translations,
            (std::vector<std::string>{"null", "-128 -128 32", "128 -128 32", "-128 128 32", "128 128 32"}));
  // Must hold before the loop below, which indexes the samples by question number.
  ASSERT_EQ(back.samples.size(), expected_colours.size());
  // Guards against a test that compares almost nothing: every 997th of 262144 columns is 263
  // columns, with up to three questions each.
  EXPECT_GT(asked.size(), 300u);
  int wrong = 0;
  // Counts mismatches so that a general error gives one failure rather than hundreds.
  for (size_t k = 0; k < asked.size(); ++k) wrong += back.samples[k] != expected_colours[k];
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Export, IndependentReader, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Surface" : "AllSolidVoxels"; });

}  // namespace
