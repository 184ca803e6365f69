// The servers' metadata file, read back by Python itself.
#include <gtest/gtest.h>

#include "export/export.h"
#include "vxl/fixture.h"
#include "run_program.h"
#include "support/test_support.h"

using namespace zorv;

namespace {

// A string as Python's json module writes it: ASCII, short escapes for tab,
// newline and return, \u escapes for the rest.
std::string json_string(const std::u32string& text) {
  std::string out = "\"";
  for (const char32_t c : text) {
    char escape[16];
    // Tested before the printable range, which contains both characters and would let them through
    // unescaped.
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c == '\t' || c == '\n' || c == '\r') {
      out += c == '\t' ? "\\t" : c == '\n' ? "\\n" : "\\r";
    } else if (c >= 0x20 && c < 0x7f) {
      out += char(c);
    } else if (c < 0x10000) {
      std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
      out += escape;
    } else {
      // Beyond 16 bits JSON needs a surrogate pair. U+1F3DD less 0x10000 is 0xf3dd: its upper bits
      // give 0xd83c and its low ten bits 0xdfdd. The twelve characters and the terminator fit in
      // escape.
      const unsigned v = unsigned(c) - 0x10000;
      std::snprintf(escape, sizeof escape, "\\u%04x\\u%04x", 0xd800 + (v >> 10), 0xdc00 + (v & 0x3ff));
      out += escape;
    }
  }
  return out + "\"";
}

struct NameCase {
  const char* description;
  std::string file_name;  // the .txt file's name, as given to -o
  std::u32string name;    // what Python must read
};

// Only the last ".txt" is dropped from a name, so "map.v2.txt" keeps its inner dot. In the case
// that is not UTF-8, 0xff can start no sequence and 0xc3 lacks its second byte, so each turns into
// one U+FFFD.
const std::vector<NameCase> NAMES = {
    {"plain", "island.txt", U"island"},
    {"quotes and backslashes", "it's \"my\" map \\ 2.txt", U"it's \"my\" map \\ 2"},
    {"non-ASCII letters", "\xc3\x89t\xc3\xa9 \xd0\xbe\xd1\x81\xd1\x82\xd1\x80\xd0\xbe\xd0\xb2 \xe5\xb3\xb6 \xf0\x9f\x8f\x9d.txt",
     U"\u00c9t\u00e9 \u043e\u0441\u0442\u0440\u043e\u0432 \u5cf6 \U0001f3dd"},
    {"control characters", "a\tb\nc\rd\x01.txt", U"a\tb\nc\rd\x01"},
    {"triple quotes and a trailing backslash", "'''x\\.txt", U"'''x\\"},
    {"bytes that are not UTF-8", "bad\xff\xc3.txt", U"bad\ufffd\ufffd"},
    {"several dots", "map.v2.txt", U"map.v2"},
};

class ServerTxt : public ::testing::TestWithParam<NameCase> {};

TEST_P(ServerTxt, PythonReadsEveryValueBack) {
  if (find_in_path("python3").empty()) GTEST_SKIP() << "no python3 (scripts/setup installs it)";
  TempDir dir;
  // The awkward name is only passed to map_name_from_path. The file itself is written as map.txt,
  // so the file system need not accept control characters or broken UTF-8.
  const std::string path = dir.file(GetParam().file_name);
  const std::string name = zorv::map_name_from_path(path);
  write_bytes(dir.file("map.txt"), zorv::server_txt(name, -42));
  const ProgramRun run = run_program({"python3", READ_SERVER_TXT, dir.file("map.txt")}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  // The whole output is compared, so an extra key, such as extensions, would fail the test as
  // well.
  EXPECT_EQ(run.out, "{\"author\": \"zorvgen\", \"description\": \"A map made by zorvgen from seed -42.\", "
                     "\"name\": " + json_string(GetParam().name) + ", \"version\": \"1.0\"}\n");
}

INSTANTIATE_TEST_SUITE_P(Export, ServerTxt, ::testing::ValuesIn(NAMES),
                         [](const auto& info) { return case_name(info.param.description); });

TEST(ServerTxtFile, NamesTheStartRegionsInAComment) {
  // Without a seed the description must end after "zorvgen", with no "from seed" part.
  const std::vector<uint8_t> bytes = zorv::server_txt("m", std::nullopt);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("description = ('A map made by zorvgen.')\n"), std::string::npos) << text;
  EXPECT_NE(text.find("#   blue: x 16..128, y 128..384\n"), std::string::npos) << text;
  EXPECT_NE(text.find("#   green: x 384..495, y 128..384\n"), std::string::npos) << text;
}

// A map made with settings says so, and its start regions are where the
// turned map has them.
TEST(ServerTxtFile, NamesTheSettingsAndTurnsTheStartRegions) {
  zorv::Options settings;
  settings.fort_side = zorv::FortSide::north;
  settings.relief = 2;
  settings.sea = 6;
  const std::vector<uint8_t> bytes = zorv::server_txt("m", 7, settings);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("description = ('A map made by zorvgen from seed 7 with --fort north --relief 2 --sea 6.')\n"),
            std::string::npos)
      << text;
  // The fort to the north turns (x, y) into (y, 511 - x). Blue's x 16..128 becomes y 383..495,
  // green's x 384..495 becomes y 16..127, and the old y range 128..384 becomes x.
  EXPECT_NE(text.find("#   blue: x 128..384, y 383..495\n"), std::string::npos) << text;
  EXPECT_NE(text.find("#   green: x 128..384, y 16..127\n"), std::string::npos) << text;
}

// The extensions are Python values a script reads with ast.literal_eval: the
// settings as set (numbers as floats, kept exactly) and the turned regions.
TEST(ServerTxtFile, ExtensionsCarryTheSettingsAndRegionsAsPythonValues) {
  if (find_in_path("python3").empty()) GTEST_SKIP() << "no python3 (scripts/setup installs it)";
  zorv::Options settings;
  settings.fort_side = zorv::FortSide::west;
  // The sum is not exactly 0.3 in binary, so a writer that rounded to fewer digits would print 0.3
  // and miss the expected 0.30000000000000004.
  settings.relief = 0.1 + 0.2;
  settings.trees = 0;
  settings.no_fort = true;
  TempDir dir;
  write_bytes(dir.file("map.txt"), zorv::server_txt("m", std::nullopt, settings, true));
  const ProgramRun run = run_program({"python3", READ_SERVER_TXT, dir.file("map.txt")}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  // West is a half turn, (x, y) to (511 - x, 511 - y), so blue's corner (128, 384) lands on (383,
  // 127). The regions are listed as low x, low y, high x, high y. A missing seed is Python's None,
  // printed as null.
  EXPECT_NE(run.out.find("\"extensions\": {\"zorv\": {\"fort\": \"west\", \"no_fort\": true, "
                         "\"relief\": 0.30000000000000004, \"sea\": 0, \"seed\": null, \"start_regions\": {\"blue\": "
                         "[383, 127, 495, 383], \"green\": [16, 127, 127, 383]}, \"trees\": 0.0}}"),
            std::string::npos)
      << run.out;
  // The same settings without the last argument: extensions are written on request, not because a
  // setting was changed.
  const std::vector<uint8_t> plain = zorv::server_txt("m", 7, settings);
  EXPECT_EQ(std::string(plain.begin(), plain.end()).find("extensions"), std::string::npos);
}

}  // namespace
