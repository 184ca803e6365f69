// Runs of the real zorvgen executable, through the shell.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// The usage text names the program by the path it was started with, so the expected texts are
// built from this same string.
const std::string ZORVGEN = ZORVGEN_PATH;
constexpr char DEFAULT_FOLDER[] = "/program files";
constexpr char DEFAULT_PATH[] = "/program files/brickvale/vxl/zorvmap.vxl";

std::string usage_text(const std::string& name) {
  return "Usage: " + name +
         " {options}\n"
         "Options:\n"
         "   -s {seed}      Random seed; always generates the same map for a seed\n"
         "   -o {filename}  Filename to write to\n"
         "   -d             Debug; draws green & blue start regions\n"
         "\n"
         "If no seed is specified, a random one is generated.\n"
         "If no filename is written, writes to 'c:/program files/brickvale/vxl/zorvmap.vxl\n";
}

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

// Runs a shell script in the folder with $ZORVGEN set; its output goes to
// files in another folder so that the run's folder holds only what it wrote.
RunResult run_script(const TempDir& folder, const std::string& script) {
  TempDir capture;
  // The script stands between single quotes, so it must not contain one itself; the inner shell
  // expands $ZORVGEN.
  const std::string command = "cd '" + folder.path() + "' && ZORVGEN='" + ZORVGEN + "' /bin/bash -c '" + script +
                              "' >'" + capture.file("out") + "' 2>'" + capture.file("err") + "' </dev/null";
  const int raw = std::system(command.c_str());
  // A run ended by signal n gives 128 + n, the number a shell reports too, so the result is the
  // same whether the death arrives directly or as a shell's exit status. SIGINT (2) gives 130.
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return {status, read_text(capture.file("out")), read_text(capture.file("err"))};
}

// exec puts zorvgen in the shell's place, so the status is its own. The arguments are split and
// expanded by the shell: -? arrives as typed because the empty folder has no name that matches the
// pattern.
RunResult run_zorvgen(const TempDir& folder, const std::string& arguments) {
  return run_script(folder, "exec \"$ZORVGEN\" " + arguments);
}

// Every one of the 262,144 column records is complete and nothing follows them.
bool is_whole_vxl(const std::string& path) {
  const std::string bytes = read_text(path);
  size_t offset = 0;
  for (int column = 0; column < 262144; ++column) {
    for (;;) {
      if (offset + 4 > bytes.size()) return false;
      const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[offset + i]); };
      // A first byte of 0 marks the column's last span: a 4-byte header, then 4 bytes per colour
      // from byte 1 to byte 2 inclusive. 10 to 12 is 3 colours, 16 bytes in total. The sum wraps
      // at 256, so 0 to 255 means no colours, as does 5 to 4.
      if (byte(0) == 0) {
        offset += 4 + 4 * static_cast<size_t>((byte(2) - byte(1) + 1 + 256) % 256);
        break;
      }
      // Otherwise the byte is the span's length in 4-byte units, header included; it is not 0, so
      // the loop moves forward.
      offset += 4 * static_cast<size_t>(byte(0));
    }
  }
  // A cut last record carries offset past the end, and extra bytes leave it short; both fail here.
  return offset == bytes.size();
}

struct UsageCase {
  const char* name;
  const char* arguments;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

const std::vector<UsageCase> usage_cases = {
    {"help", "-h"},
    {"question_mark", "-?"},
    {"seed_then_help", "-s 5 -h"},
    {"everything_then_help", "-d -o map.vxl -s 5 -h"},
};

class UsageTest : public testing::TestWithParam<UsageCase> {};

// Help wins over the options given with it: the last case names a file and a seed, and still no
// file may appear.
TEST_P(UsageTest, PrintsExactlyTheUsageAndWritesNothing) {
  TempDir folder;
  const RunResult run = run_zorvgen(folder, GetParam().arguments);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, usage_text(ZORVGEN));
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(names_in(folder.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Zorvgen, UsageTest, testing::ValuesIn(usage_cases),
                         [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

TEST(Zorvgen, WritesAWholeMapAndSaysSo) {
  TempDir folder;
  const RunResult run = run_zorvgen(folder, "-s 1 -o map.vxl");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Generating to 'map.vxl' using seed '1'\nFinished\n");
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(is_whole_vxl(folder.file("map.vxl")));
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"map.vxl"});
}

TEST(Zorvgen, SameSeedWritesTheSameBytesAndUnknownOptionsChangeNothing) {
  TempDir folder;
  ASSERT_EQ(run_zorvgen(folder, "-s 77 -d -o first.vxl").status, 0);
  ASSERT_EQ(run_zorvgen(folder, "-s 77 -d -o second.vxl").status, 0);
  // x is unknown and takes no parameter, so stray is a plain word; s77 has its seed glued on.
  // Neither may change the map or standard output.
  const RunResult odd = run_zorvgen(folder, "-x stray -s77 -d -o third.vxl");
  EXPECT_EQ(odd.status, 0);
  EXPECT_EQ(odd.out, "Generating to 'third.vxl' using seed '77'\nFinished\n");
  const std::string first = sha256_of_file(folder.file("first.vxl"));
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(sha256_of_file(folder.file("second.vxl")), first);
  EXPECT_EQ(sha256_of_file(folder.file("third.vxl")), first);
}

// The seed is kept in 32 bits and shown as signed: 3000000000 - 4294967296 = -1294967296.
TEST(Zorvgen, SeedTextIsShownAsTheSignedSeed) {
  TempDir folder;
  const RunResult run = run_zorvgen(folder, "-s 3000000000 -o map.vxl");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Generating to 'map.vxl' using seed '-1294967296'\nFinished\n");
}

struct MissingValueCase {
  const char* arguments;
  const char* message;
};

// In -do the d takes no value and o ends the line. Status 2 marks a bad command line, apart from
// the 1 of a failed write.
TEST(Zorvgen, OptionWithoutItsValueIsABadCommandLine) {
  const std::vector<MissingValueCase> cases = {
      {"-s", "zorvgen: option -s needs a value\n"},
      {"-d -o", "zorvgen: option -o needs a value\n"},
      {"-s 5 -do", "zorvgen: option -o needs a value\n"},
  };
  for (const MissingValueCase& c : cases) {
    TempDir folder;
    const RunResult run = run_zorvgen(folder, c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_EQ(run.out, "") << c.arguments;
    EXPECT_EQ(run.err, c.message + usage_text(ZORVGEN)) << c.arguments;
    EXPECT_TRUE(names_in(folder.path()).empty()) << c.arguments;
  }
}

TEST(Zorvgen, MissingFolderFailsWithoutFinished) {
  TempDir folder;
  const RunResult run = run_zorvgen(folder, "-s 1 -o nowhere/map.vxl");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Generating to 'nowhere/map.vxl' using seed '1'\n");
  EXPECT_EQ(run.err, "zorvgen: cannot write 'nowhere/map.vxl': No such file or directory\n");
  EXPECT_TRUE(names_in(folder.path()).empty());
}

// The default path names a folder that this platform rarely has; the run then
// fails cleanly, and the seed comes from the clock.
TEST(Zorvgen, DefaultPathFailsCleanlyAndTheClockGivesTheSeed) {
  if (std::filesystem::exists(DEFAULT_FOLDER)) GTEST_SKIP() << DEFAULT_FOLDER << " exists on this machine";
  TempDir folder;
  // The clock is read on both sides of the run and cut to a signed 32-bit value like the seed, so
  // the seed must lie between the two.
  const auto before = static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr)));
  const RunResult run = run_zorvgen(folder, "");
  const auto after = static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr)));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, std::string("zorvgen: cannot write '") + DEFAULT_PATH + "': No such file or directory\n");
  const std::string prefix = std::string("Generating to '") + DEFAULT_PATH + "' using seed '";
  ASSERT_EQ(run.out.substr(0, prefix.size()), prefix);
  const long seed = std::strtol(run.out.c_str() + prefix.size(), nullptr, 10);
  EXPECT_GE(seed, before);
  EXPECT_LE(seed, after);
  EXPECT_EQ(run.out.find("Finished"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(DEFAULT_FOLDER));
  EXPECT_TRUE(names_in(folder.path()).empty());
}

// An ignored signal stays ignored across exec. Without the trap, passing the limit would kill the
// program by SIGXFSZ; with it the write fails with EFBIG, which gives the message below.
TEST(Zorvgen, WriteErrorKeepsTheOldFile) {
  TempDir folder;
  write_text(folder.file("map.vxl"), "an older map");
  // A file-size limit stops the writes part-way, as a full disk would.
  const RunResult run = run_script(folder, "trap \"\" XFSZ; ulimit -f 64; exec \"$ZORVGEN\" -s 1 -o map.vxl");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Generating to 'map.vxl' using seed '1'\n");
  EXPECT_EQ(run.err, "zorvgen: cannot write 'map.vxl': File too large\n");
  EXPECT_EQ(read_text(folder.file("map.vxl")), "an older map");
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"map.vxl"});
}

// Under umask 077 a newly created file gets no group bits, so 0640 at the end has to be carried
// over from the old file.
TEST(Zorvgen, ReplacedFileKeepsItsPermissionBits) {
  TempDir folder;
  write_text(folder.file("map.vxl"), "an older map");
  ASSERT_EQ(chmod(folder.file("map.vxl").c_str(), 0640), 0);
  const RunResult run = run_script(folder, "umask 077; exec \"$ZORVGEN\" -s 1 -o map.vxl");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(is_whole_vxl(folder.file("map.vxl")));
  struct stat info {};
  ASSERT_EQ(stat(folder.file("map.vxl").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"map.vxl"});
}

// wait $! lets cat finish before the copy is hashed, and test -p shows that the pipe was not
// replaced by a plain file. The timeout ends a reader that is left waiting.
TEST(Zorvgen, NamedPipeIsWrittenThrough) {
  TempDir folder;
  ASSERT_EQ(run_zorvgen(folder, "-s 4 -o plain.vxl").status, 0);
  const RunResult run =
      run_script(folder, "mkfifo pipe && { timeout 60 cat pipe >copy & } && \"$ZORVGEN\" -s 4 -o pipe && wait $! && test -p pipe");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Generating to 'pipe' using seed '4'\nFinished\n");
  EXPECT_EQ(sha256_of_file(folder.file("copy")), sha256_of_file(folder.file("plain.vxl")));
}

// A reader that stops early is a write error like any other, not a silent death by signal.
TEST(Zorvgen, PipeClosedByItsReaderIsReported) {
  // head leaves after 10 bytes. The status is saved before wait, which would overwrite $?; death
  // by SIGPIPE would show as 141.
  TempDir folder;
  const RunResult run = run_script(
      folder, "mkfifo pipe && { timeout 60 head -c 10 pipe >/dev/null & } && \"$ZORVGEN\" -s 4 -o pipe; status=$?; wait; exit $status");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zorvgen: cannot write 'pipe': Broken pipe\n");
  EXPECT_EQ(run.out, "Generating to 'pipe' using seed '4'\n");
}

}  // namespace
