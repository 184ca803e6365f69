/*
 * Checks how command line words become run settings and how a run reports its end. One table fixes
 * which number a seed text gives; another sends whole word lists through read_command_line and
 * compares the outcome and the settings. The last tests call zorvgen_run itself and judge it by
 * its status and captured output. The clock value is passed in as a fixed number, so results do
 * not depend on the time of the run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/options.h"

namespace {

struct SeedCase {
  const char* text;
  int32_t seed;
};

// Reading stops at the first character that is no digit, and the number wraps modulo 2^32 into a
// signed value: 4294967297 - 4294967296 = 1, and 3000000000 - 4294967296 = -1294967296.
const std::vector<SeedCase> seed_cases = {
    {"12abc", 12},
    {"abc", 0},
    {"4294967297", 1},
    {"3000000000", -1294967296},
    {"-5", -5},
    {"+17", 17},
    {"", 0},
    {"-", 0},
    {" \t\n\v\f\r42", 42},
    {"- 3", 0},       // the sign must touch the digits
    {"--3", 0},
    {"2147483648", -2147483647 - 1},
    {"-2147483648", -2147483647 - 1},
    {"99999999999999999999", 1661992959},  // wraps many times over
    {"007", 7},
    {"1 2", 1},
};

TEST(SeedFromText, ConvertsWithWrapAround) {
  for (const SeedCase& c : seed_cases) EXPECT_EQ(seed_from_text(c.text), c.seed) << "'" << c.text << "'";
}

// The seed when no seed option was read, so a case that expects it shows that none took effect.
constexpr int32_t CLOCK = 1700000000;
constexpr char DEFAULT_PATH[] = "/program files/brickvale/vxl/zorvmap.vxl";

struct LineCase {
  const char* name;
  std::vector<std::string> words;  // word 0 left out
  CommandLine outcome;
  int32_t seed;
  std::string output;
  int debug;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// Words take effect from left to right until help is met: a seed before -h stays set, one after it
// is not read. In "-sd" the d belongs to the seed text, which has no digits, so the seed is 0 and
// debug stays off.
const std::vector<LineCase> line_cases = {
    {"no_arguments", {}, CommandLine::run, CLOCK, DEFAULT_PATH, 0},
    {"later_seed_wins", {"-s", "1", "-s", "2"}, CommandLine::run, 2, DEFAULT_PATH, 0},
    {"glued_seed", {"-s12"}, CommandLine::run, 12, DEFAULT_PATH, 0},
    {"separate_seed", {"-s", "12"}, CommandLine::run, 12, DEFAULT_PATH, 0},
    {"later_output_wins", {"-o", "a.vxl", "-o", "b.vxl"}, CommandLine::run, CLOCK, "b.vxl", 0},
    {"debug_then_seed", {"-ds", "7"}, CommandLine::run, 7, DEFAULT_PATH, 1},
    {"seed_text_d", {"-sd"}, CommandLine::run, 0, DEFAULT_PATH, 0},
    {"negative_seed_word", {"-s", "-5"}, CommandLine::run, -5, DEFAULT_PATH, 0},
    {"unknown_option_and_word", {"-x", "stray", "-s", "3"}, CommandLine::run, 3, DEFAULT_PATH, 0},
    {"empty_output_name", {"-o", ""}, CommandLine::run, CLOCK, "", 0},
    {"help", {"-h"}, CommandLine::usage, CLOCK, DEFAULT_PATH, 0},
    {"question_mark", {"-?"}, CommandLine::usage, CLOCK, DEFAULT_PATH, 0},
    {"help_after_settings", {"-s", "5", "-d", "-h"}, CommandLine::usage, 5, DEFAULT_PATH, 1},
    {"help_stops_the_walk", {"-h", "-s", "5"}, CommandLine::usage, CLOCK, DEFAULT_PATH, 0},
    {"help_hidden_in_a_parameter", {"-oh"}, CommandLine::run, CLOCK, "h", 0},
    {"seed_lacks_its_value", {"-d", "-s"}, CommandLine::missing_value, CLOCK, DEFAULT_PATH, 0},
    {"output_lacks_its_value", {"-o"}, CommandLine::missing_value, CLOCK, DEFAULT_PATH, 0},
};

// The pointers lead into the strings themselves, so texts must outlive the result and must not
// grow or shrink meanwhile. The closing null matches the argv that main receives.
std::vector<char*> argv_of(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

class ReadCommandLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(ReadCommandLineTest, GivesTheSettings) {
  const LineCase& c = GetParam();
  std::vector<std::string> texts = c.words;
  texts.insert(texts.begin(), "zorvgen");
  std::vector<char*> argv = argv_of(texts);
  RunSettings settings;
  char letter = 0;
  ASSERT_EQ(read_command_line(static_cast<int>(texts.size()), argv.data(), CLOCK, &settings, &letter), c.outcome);
  // The letter reported is the one left without its value, here the last character of the last
  // word: "s" for {"-d", "-s"}. The settings are not compared in this case.
  if (c.outcome == CommandLine::missing_value) {
    EXPECT_EQ(letter, c.words.back().back());
    return;
  }
  EXPECT_EQ(settings.seed, c.seed);
  EXPECT_EQ(settings.output_file_name, c.output);
  EXPECT_EQ(settings.draw_start_regions, c.debug);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, ReadCommandLineTest, testing::ValuesIn(line_cases),
                         [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

void* no_memory(void*, size_t) { return nullptr; }

TEST(ZorvgenRun, OutOfMemoryIsReportedWithStatusOne) {
  std::vector<std::string> texts = {"zorvgen", "-s", "5"};
  std::vector<char*> argv = argv_of(texts);
  // This hook is shared by the whole process; unless it is put back after the run, later tests
  // would get no memory either.
  option_realloc = no_memory;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = zorvgen_run(3, argv.data(), CLOCK);
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  option_realloc = std::realloc;
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "zorvgen: out of memory\n");
  EXPECT_EQ(out, "");
}

TEST(ZorvgenRun, EmptyProgramNameGivesZorvgenInTheUsage) {
  std::vector<std::string> texts = {"", "-h"};
  std::vector<char*> argv = argv_of(texts);
  testing::internal::CaptureStdout();
  const int status = zorvgen_run(2, argv.data(), CLOCK);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  // Only the first line is compared, so the list of options below it can change freely.
  EXPECT_EQ(out.substr(0, out.find('\n')), "Usage: zorvgen {options}");
}

}  // namespace
