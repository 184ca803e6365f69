// End-to-end runs of the zorvtool executable: exit statuses and messages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "support/test_support.h"

extern char** environ;

namespace zorv {
namespace {

struct ToolRun {
  int status = -1;
  std::string out, err;
};

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Zorvtool : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    fixture_ = new std::vector<uint8_t>(write_fixture_file(dir_->file("fixture.vxl")));
  }
  static void TearDownTestSuite() {
    delete fixture_;
    delete dir_;
  }

  static std::string path(const std::string& name) { return dir_->file(name); }

  // Runs zorvtool with the words, without a shell, capturing both streams.
  static ToolRun run(const std::vector<std::string>& words) {
    std::vector<std::string> argv_words{ZORVTOOL_PATH};
    argv_words.insert(argv_words.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& word : argv_words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, path("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ToolRun result;
    if (posix_spawn(&pid, ZORVTOOL_PATH, &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = read_text(path("stdout"));
    result.err = read_text(path("stderr"));
    return result;
  }

  static TempDir* dir_;
  static std::vector<uint8_t>* fixture_;
};

TempDir* Zorvtool::dir_ = nullptr;
std::vector<uint8_t>* Zorvtool::fixture_ = nullptr;

struct UsageCase {
  std::vector<std::string> words;
  int status;
  const char* out;  // a line that must be in standard output, or ""
  const char* err;  // a line that must be in standard error, or ""
};

const std::vector<UsageCase> USAGE = {
    {{}, 2, "", "Usage: zorvtool COMMAND [OPTIONS] FILE..."},
    {{"--help"}, 0, "Usage: zorvtool COMMAND [OPTIONS] FILE...", ""},
    {{"-h"}, 0, "Usage: zorvtool COMMAND [OPTIONS] FILE...", ""},
    {{"fix"}, 2, "", "zorvtool: unknown command 'fix'"},
    {{"check", "--help"}, 0, "Usage: zorvtool check [--strict] FILE...", ""},
    {{"info", "-h"}, 0, "Usage: zorvtool info [--json] FILE", ""},
    {{"render", "--help"}, 0, "Usage: zorvtool render FILE -o PICTURE.png [--view top|iso] [--scale N]", ""},
    {{"check"}, 2, "", "zorvtool check: no FILE given"},
    {{"check", "--frob", "a.vxl"}, 2, "", "zorvtool check: unknown option '--frob'"},
    {{"info", "a.vxl", "b.vxl"}, 2, "", "zorvtool info: give exactly one FILE"},
    {{"info", "--json=yes", "a.vxl"}, 2, "", "zorvtool info: option '--json' takes no value"},
    {{"render", "a.vxl"}, 2, "", "zorvtool render: no picture given: use -o PICTURE.png"},
    {{"render", "a.vxl", "-o"}, 2, "", "zorvtool render: option '-o' needs a value"},
    {{"render", "a.vxl", "-o", "a.png", "--view", "side"},
     2,
     "",
     "zorvtool render: --view must be top or iso, not 'side'"},
    {{"render", "a.vxl", "-o", "a.png", "--scale=0"},
     2,
     "",
     "zorvtool render: --scale must be a whole number from 1 to 4, not '0'"},
    {{"render", "a.vxl", "-o", "a.png", "--scale", "12"},
     2,
     "",
     "zorvtool render: --scale must be a whole number from 1 to 4, not '12'"},
};

TEST_F(Zorvtool, UsageAndHelp) {
  for (const UsageCase& c : USAGE) {
    const ToolRun result = run(c.words);
    std::string words;
    for (const std::string& word : c.words) words += " " + word;
    EXPECT_EQ(result.status, c.status) << words;
    EXPECT_NE(result.out.find(std::string(c.out) + (*c.out ? "\n" : "")), std::string::npos) << words << "\n"
                                                                                             << result.out;
    EXPECT_NE(result.err.find(std::string(c.err) + (*c.err ? "\n" : "")), std::string::npos) << words << "\n"
                                                                                             << result.err;
    // Usage errors go to standard error alone.
    EXPECT_TRUE(c.status != 2 || result.out.empty()) << words;
  }
}

TEST_F(Zorvtool, CheckReportsOkAndWarnings) {
  const std::string file = path("fixture.vxl");
  const ToolRun result = run({"check", file});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, file + ": ok\n" + file +
                            ": warning: 1 columns have no solid bottom voxel (the first is column (100, 50))\n" + file +
                            ": warning: 216 solid voxels in 1 pieces are not connected to the bottom layer (the first "
                            "is column (300, 300), z = 28 counted from the top)\n" +
                            file + ": warning: the blue start region has no ground above the bottom layer\n");
  EXPECT_EQ(run({"check", "--strict", file}).status, 1);
}

TEST_F(Zorvtool, CheckGoesOnPastABadFileAndFails) {
  std::vector<uint8_t> broken = *fixture_;
  broken[1] = 65;  // the first column's top start
  write_bytes(path("broken.vxl"), broken);
  write_bytes(path("empty.vxl"), {});
  const ToolRun result =
      run({"check", path("broken.vxl"), path("empty.vxl"), path("missing.vxl"), path("fixture.vxl")});
  EXPECT_EQ(result.status, 1);
  std::istringstream lines(result.out);
  std::string line;
  std::vector<std::string> verdicts;
  while (std::getline(lines, line))
    if (line.find(": warning: ") == std::string::npos) verdicts.push_back(line);
  EXPECT_EQ(verdicts,
            (std::vector<std::string>{
                path("broken.vxl") + ": malformed: offset 1, column (0, 0): top start S = 65 is above 64",
                path("empty.vxl") + ": malformed: offset 0, column (0, 0): file ends after 0 of 262144 columns",
                path("missing.vxl") + ": cannot read: No such file or directory",
                path("fixture.vxl") + ": ok",
            }));
}

TEST_F(Zorvtool, CheckRefusesASparseTwoGigabyteFileQuickly) {
  const std::string huge = path("huge.vxl");
  ASSERT_EQ(std::system(("truncate -s 2G '" + huge + "'").c_str()), 0);
  const auto start = std::chrono::steady_clock::now();
  const ToolRun result = run({"check", huge});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, huge +
                            ": malformed: file is 2147483648 bytes, more than the 135266304 bytes any well-formed "
                            "map of this size can take\n");
  std::remove(huge.c_str());
}

TEST_F(Zorvtool, InfoAsTextAndJson) {
  const std::string file = path("fixture.vxl");
  const ToolRun text = run({"info", file});
  EXPECT_EQ(text.status, 0);
  for (const std::string& line :
       {"file: " + file, std::string("size: 2127532 bytes"), std::string("columns: 262144 (512 x 512)"),
        std::string("spans: 262260"), std::string("empty columns: 0"), std::string("  63: 2")})
    EXPECT_NE(text.out.find(line + "\n"), std::string::npos) << line << "\n" << text.out;
  const ToolRun json = run({"info", "--json", file});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out.rfind("{\"file\": \"" + file + "\", \"size_bytes\": 2127532, ", 0), 0u) << json.out;
  EXPECT_NE(json.out.find("\"spans\": 262260, "), std::string::npos);
  EXPECT_NE(json.out.find("\"height_histogram\": [29041, "), std::string::npos);
  EXPECT_EQ(json.out.substr(json.out.size() - 6), ", 2]}\n");
}

TEST_F(Zorvtool, InfoAndRenderNameTheFileThatFails) {
  write_bytes(path("short.vxl"), {0, 64, 63, 0});
  ToolRun result = run({"info", path("short.vxl")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "zorvtool info: " + path("short.vxl") +
                            ": malformed: offset 4, column (1, 0): file ends after 1 of 262144 columns\n");
  result = run({"render", path("short.vxl"), "-o", path("short.png")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind("zorvtool render: " + path("short.vxl") + ": malformed: ", 0), 0u) << result.err;
  EXPECT_EQ(file_size(path("short.png")), -1);
  result = run({"render", path("fixture.vxl"), "-o", path("no/such/folder.png")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind("zorvtool render: " + path("no/such/folder.png") + ": ", 0), 0u) << result.err;
}

// Width and height of a PNG from its header chunk.
std::pair<int, int> png_size(const std::string& file) {
  std::vector<uint8_t> bytes = read_bytes(file);
  if (bytes.size() < 24) return {0, 0};
  auto word = [&](size_t at) {
    return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
  };
  return {word(16), word(20)};
}

TEST_F(Zorvtool, RenderWritesEachView) {
  const std::string file = path("fixture.vxl");
  EXPECT_EQ(run({"render", file, "-o", path("top.png")}).status, 0);
  EXPECT_EQ(png_size(path("top.png")), std::make_pair(512, 512));
  EXPECT_EQ(run({"render", "--view=iso", "--scale", "2", "--output", path("iso.png"), file}).status, 0);
  EXPECT_EQ(png_size(path("iso.png")), std::make_pair(4096, 2304));
}

TEST_F(Zorvtool, DoubleDashEndsTheOptions) {
  const ToolRun result = run({"check", "--", "-odd.vxl"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "-odd.vxl: cannot read: No such file or directory\n");
}

}  // namespace
}  // namespace zorv
