// generate, survey and sheet end to end: the files they write, their rows and
// pictures checked against numbers recomputed here from the decoded maps.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "picture/picture.h"
#include "support/golden_maps.h"
#include "support/test_support.h"
#include "vxl/vxl.h"
#include "zorv/layout.hpp"
#include "zorv/zorv.hpp"

namespace {

using namespace zorv;

using ToolRun = ProgramRun;

class BatchCommands : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir_.file(name); }

  pid_t start(const char* program, const std::vector<std::string>& words) {
    const pid_t pid = spawn_capturing(program, words, path("stdout"), path("stderr"));
    EXPECT_GE(pid, 0) << program;
    return pid;
  }

  ToolRun finish(pid_t pid) { return finish_capturing(pid, path("stdout"), path("stderr")); }

  ToolRun tool(const std::vector<std::string>& words) { return finish(start(ZORVTOOL_PATH, words)); }

  // The names in the folder, without the captured streams.
  std::set<std::string> folder(const std::string& name) const {
    // A folder that cannot be opened gives an empty set, so it fails a comparison with expected
    // names but would pass a check for emptiness.
    std::set<std::string> names;
    DIR* dir = opendir(path(name).c_str());
    for (dirent* entry; dir && (entry = readdir(dir));)
      if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, "..")) names.insert(entry->d_name);
    if (dir) closedir(dir);
    return names;
  }

  TempDir dir_;
};

// The list is loaded on the first call and kept, so the returned reference stays valid. An
// unlisted seed throws, which gtest reports as a failure of the calling test.
const GoldenMap& golden(int32_t seed, bool start_regions = false) {
  static const std::vector<GoldenMap> all = golden_maps();
  for (const GoldenMap& map : all)
    if (map.seed == seed && map.start_regions == start_regions) return map;
  throw std::logic_error("no golden map for the seed");
}

TEST_F(BatchCommands, GenerateWritesTheGoldenMapsAsZorvgenDoes) {
  // 3000000000 wraps to -1294967296, as zorvgen's -s wraps it.
  const ToolRun run =
      tool({"generate", "1,16,82", "12345", "3000000000", "-o", path("zorv-{seed}.vxl"), "--jobs", "3"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (int32_t seed : {1, 16, 82, 12345, -1294967296})
    EXPECT_EQ(sha256_of_file(path("zorv-" + std::to_string(seed) + ".vxl")), golden(seed).sha256) << seed;
  const ToolRun painted = tool({"generate", "-q", "--start-regions", "42", "-o", path("painted-{seed}.vxl")});
  ASSERT_EQ(painted.status, 0) << painted.err;
  EXPECT_EQ(painted.err, "");
  EXPECT_EQ(sha256_of_file(path("painted-42.vxl")), golden(42, true).sha256);
  const ToolRun zorvgen = finish(start(ZORVGEN_PATH, {"-s", "-1294967296", "-o", path("zorvgen.vxl")}));
  ASSERT_EQ(zorvgen.status, 0) << zorvgen.err;
  EXPECT_EQ(sha256_of_file(path("zorvgen.vxl")), sha256_of_file(path("zorv--1294967296.vxl")));
}

TEST_F(BatchCommands, MapSettingsAreTheLibrarysOptions) {
  const ToolRun run = tool({"generate", "5,6", "-o", path("{seed}.vxl"), "--relief", "2", "--trees", "0.5", "--fort",
                            "north", "--sea", "4", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  Options options;
  ASSERT_FALSE(set_setting(options, "relief", "2"));
  ASSERT_FALSE(set_setting(options, "sea", "4"));
  ASSERT_FALSE(set_setting(options, "trees", "0.5"));
  ASSERT_FALSE(set_setting(options, "fort", "north"));
  const std::vector<uint8_t> expected = encode_vxl(generate(6, options));
  EXPECT_EQ(sha256_of_file(path("6.vxl")), sha256_of_bytes(expected.data(), expected.size()));
}

// --txt: beside each map the servers' file, naming its seed and settings, as
// export writes it for the same map.
TEST_F(BatchCommands, GenerateWritesTheServersFileBesideEachMap) {
  const ToolRun run = tool({"generate", "5,6", "-o", path("zorv-{seed}.vxl"), "--txt", "--fort", "north", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(mkdir(path("exported").c_str(), 0755), 0);
  ASSERT_EQ(
      tool({"export", path("zorv-6.vxl"), "-o", path("exported/zorv-6.txt"), "--seed", "6", "--fort", "north"}).status,
      0);
  EXPECT_EQ(read_text(path("zorv-6.txt")), read_text(path("exported/zorv-6.txt")));
  EXPECT_NE(read_text(path("zorv-5.txt")).find("from seed 5 with --fort north"), std::string::npos);
}

TEST_F(BatchCommands, GenerateReportsAFailedSeedAndMakesTheOthers) {
  mkdir(path("maps").c_str(), 0755);
  mkdir(path("maps/16.vxl").c_str(), 0755);  // a folder where the map should go
  const ToolRun run = tool({"generate", "1,16,12345", "-o", path("maps/{seed}.vxl"), "-j", "2"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("zorvtool: seed 16: " + path("maps/16.vxl") + ": cannot write: "), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("zorvtool: 2 of 3 maps made, 1 failed\n"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("3/3 maps"), std::string::npos) << "a progress line besides the closing one: " << run.err;
  EXPECT_EQ(sha256_of_file(path("maps/1.vxl")), golden(1).sha256);
  EXPECT_EQ(sha256_of_file(path("maps/12345.vxl")), golden(12345).sha256);
  EXPECT_EQ(folder("maps"), (std::set<std::string>{"1.vxl", "16.vxl", "12345.vxl"}));
}

TEST_F(BatchCommands, SkipExistingLeavesCompleteMapsAndRemakesBrokenOnes) {
  ASSERT_EQ(tool({"generate", "1,16", "-o", path("{seed}.vxl"), "-q"}).status, 0);
  struct stat before {};
  stat(path("1.vxl").c_str(), &before);
  std::vector<uint8_t> cut = read_bytes(path("16.vxl"));
  cut.resize(cut.size() / 2);
  write_bytes(path("16.vxl"), cut);
  const ToolRun run = tool({"generate", "1,16", "-o", path("{seed}.vxl"), "--skip-existing", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "zorvtool: 1 skipped, 1 made\n");
  EXPECT_EQ(tool({"generate", "1,16", "-o", path("{seed}.vxl"), "--skip-existing"}).err,
            "zorvtool: 2 skipped, 0 made\n");
  struct stat after {};
  stat(path("1.vxl").c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);  // not replaced
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(sha256_of_file(path("16.vxl")), golden(16).sha256);
}

// Opens a FIFO for reading without waiting for a writer, then waits (at most
// a minute, and only while the writer's process lives) for its first bytes;
// the descriptor it returns blocks again. -1 when nothing came.
int open_fifo_when_written(const std::string& fifo, pid_t writer) {
  const int end = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  if (end < 0) return -1;
  for (int waited_ms = 0; waited_ms < 60000; waited_ms += 50) {
    pollfd ready{end, POLLIN, 0};
    if (poll(&ready, 1, 50) > 0 && (ready.revents & POLLIN)) {
      fcntl(end, F_SETFL, fcntl(end, F_GETFL) & ~O_NONBLOCK);
      return end;
    }
    siginfo_t exited{};
    if (waitid(P_PID, writer, &exited, WEXITED | WNOHANG | WNOWAIT) == 0 && exited.si_pid == writer) break;
  }
  close(end);
  return -1;
}

// With --txt a seed counts as done only when its .txt is there as well and
// holds what the run writes: a rerun completes a run that failed on a .txt.
TEST_F(BatchCommands, SkipExistingWithTxtRemakesAMissingOrBrokenTxt) {
  ASSERT_EQ(tool({"generate", "1,5,16", "-o", path("{seed}.vxl"), "--txt", "-q"}).status, 0);
  const std::string whole_txt = read_text(path("5.txt"));
  struct stat before {};
  stat(path("1.vxl").c_str(), &before);
  ASSERT_EQ(unlink(path("16.txt").c_str()), 0);
  write_text(path("5.txt"), whole_txt.substr(0, whole_txt.size() / 2));
  const ToolRun run = tool({"generate", "1,5,16", "-o", path("{seed}.vxl"), "--txt", "--skip-existing", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  struct stat after {};
  stat(path("1.vxl").c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);  // complete with its .txt: left alone
  EXPECT_EQ(read_text(path("5.txt")), whole_txt);
  EXPECT_NE(read_text(path("16.txt")).find("from seed 16"), std::string::npos);
  EXPECT_EQ(sha256_of_file(path("16.vxl")), golden(16).sha256);
}

// An output that cannot be written is reported with the reason the system gave.
TEST_F(BatchCommands, SurveyNamesWhyItsOutputFailed) {
  struct Case {
    const char* redirection;
    const char* message;
  };
  for (const Case& c : {Case{">/dev/full", "zorvtool: cannot write the output: No space left on device\n"},
                        Case{">&-", "zorvtool: cannot write the output: Bad file descriptor\n"}}) {
    const std::string script = std::string("exec \"$0\" survey 1-3 -q ") + c.redirection;
    const ToolRun run = finish(start("/bin/sh", {"-c", script, ZORVTOOL_PATH}));
    EXPECT_EQ(run.status, 1) << c.redirection;
    EXPECT_EQ(run.err, c.message) << c.redirection;
  }
}

// A list is refused before any map is made when its maps cannot fit in the
// target's file system, naming what they need and what is free.
TEST_F(BatchCommands, GenerateRefusesAListThatCannotFit) {
  ASSERT_EQ(mkdir(path("maps").c_str(), 0755), 0);
  const ToolRun huge = tool({"generate", "-2147483648-2147483647", "-o", path("maps/g-{seed}.vxl")});
  EXPECT_EQ(huge.status, 1);
  const std::string start = "zorvtool: " + path("maps") + ": 4294967296 maps need up to 13.7 PB, more than the ";
  EXPECT_EQ(huge.err.substr(0, start.size()), start) << huge.err;
  EXPECT_NE(huge.err.find(" free there (--no-space-check skips this check)\n"), std::string::npos) << huge.err;
  EXPECT_EQ(folder("maps"), std::set<std::string>{});
}

// On a small file system: three maps do not fit in 8 MB, two do; with
// --skip-existing the maps already there need no room; --no-space-check
// writes until the disk is full.
TEST_F(BatchCommands, TheSpaceCheckCountsTheMapsToWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a tmpfs";
  ASSERT_EQ(mkdir(path("small").c_str(), 0755), 0);
  if (std::system(("mount -t tmpfs -o size=8m tmpfs '" + path("small") + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here";
  struct Unmount {
    std::string point;
    ~Unmount() { std::system(("umount '" + point + "'").c_str()); }
  } unmount{path("small")};
  const ToolRun three = tool({"generate", "1,16,82", "-o", path("small/{seed}.vxl"), "-q"});
  EXPECT_EQ(three.status, 1);
  EXPECT_EQ(three.err, "zorvtool: " + path("small") +
                           ": 3 maps need up to 9.6 MB, more than the 8.4 MB free there (--no-space-check skips "
                           "this check)\n");
  EXPECT_EQ(folder("small"), std::set<std::string>{});
  const ToolRun two = tool({"generate", "1,16", "-o", path("small/{seed}.vxl"), "-q"});
  EXPECT_EQ(two.status, 0) << two.err;
  const ToolRun rest = tool({"generate", "1,16,82", "-o", path("small/{seed}.vxl"), "--skip-existing", "-q"});
  EXPECT_EQ(rest.status, 0) << rest.err;
  EXPECT_EQ(sha256_of_file(path("small/82.vxl")), golden(82).sha256);
  const ToolRun unchecked = tool({"generate", "4-6", "-o", path("small/{seed}.vxl"), "--no-space-check", "-q"});
  EXPECT_EQ(unchecked.status, 1);
  EXPECT_NE(unchecked.err.find("No space left on device"), std::string::npos) << unchecked.err;
}

// A target that is a pipe is never read to see whether it holds a map (that
// would wait for a writer for ever): the map, or its .txt, goes through it.
TEST_F(BatchCommands, SkipExistingWritesThroughAPipeWithoutReadingIt) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"16.vxl", {}},
      {"16.txt", {"--txt"}},
  };
  for (const auto& [pipe_name, options] : cases) {
    const std::string maps = path(pipe_name + "-maps");
    ASSERT_EQ(mkdir(maps.c_str(), 0755), 0);
    if (pipe_name == "16.txt") {
      ASSERT_EQ(tool({"generate", "16", "-o", maps + "/{seed}.vxl", "-q"}).status, 0);
    }
    ASSERT_EQ(mkfifo((maps + "/" + pipe_name).c_str(), 0644), 0);
    std::vector<std::string> words{"generate", "16", "-o", maps + "/{seed}.vxl", "--skip-existing", "-q"};
    words.insert(words.end(), options.begin(), options.end());
    const pid_t pid = start(ZORVTOOL_PATH, words);
    const int pipe_end = open_fifo_when_written(maps + "/" + pipe_name, pid);
    if (pipe_end < 0) kill(pid, SIGKILL);
    std::vector<uint8_t> through_pipe;
    uint8_t buffer[1 << 16];
    for (ssize_t got; pipe_end >= 0 && (got = read(pipe_end, buffer, sizeof buffer)) > 0;)
      through_pipe.insert(through_pipe.end(), buffer, buffer + got);
    if (pipe_end >= 0) close(pipe_end);
    const ToolRun run = finish(pid);
    ASSERT_GE(pipe_end, 0) << pipe_name << ": zorvtool never wrote into the pipe";
    EXPECT_EQ(run.status, 0) << run.err;
    if (pipe_name == "16.vxl") {
      EXPECT_EQ(sha256_of_bytes(through_pipe.data(), through_pipe.size()), golden(16).sha256);
    } else {
      EXPECT_NE(std::string(through_pipe.begin(), through_pipe.end()).find("from seed 16"), std::string::npos);
    }
  }
}

// The second map's target is a pipe: once zorvtool opens it, it is in the
// middle of that map, which is when the signal comes.
TEST_F(BatchCommands, InterruptedGenerateLeavesWholeMapsAndNoTemporaryFile) {
  mkdir(path("maps").c_str(), 0755);
  ASSERT_EQ(mkfifo(path("maps/16.vxl").c_str(), 0644), 0);
  const pid_t pid = start(ZORVTOOL_PATH, {"generate", "1,16,82,186", "-o", path("maps/{seed}.vxl"), "--jobs", "1"});
  const int pipe_end = open_fifo_when_written(path("maps/16.vxl"), pid);
  ASSERT_GE(pipe_end, 0) << "zorvtool never wrote into the pipe";
  kill(pid, SIGINT);
  std::vector<uint8_t> through_pipe;
  uint8_t buffer[1 << 16];
  for (ssize_t got; (got = read(pipe_end, buffer, sizeof buffer)) > 0;)
    through_pipe.insert(through_pipe.end(), buffer, buffer + got);
  close(pipe_end);
  const ToolRun run = finish(pid);
  EXPECT_EQ(run.status, 130) << run.err;
  EXPECT_NE(run.err.find("interrupted: 2 of 4 maps made"), std::string::npos) << run.err;
  EXPECT_EQ(sha256_of_file(path("maps/1.vxl")), golden(1).sha256);
  EXPECT_EQ(sha256_of_bytes(through_pipe.data(), through_pipe.size()), golden(16).sha256);
  EXPECT_EQ(folder("maps"), (std::set<std::string>{"1.vxl", "16.vxl"}));
}

// N tasks with --shard 1/N ... N/N print, one after the other, the rows of
// the whole list, whatever N (also more parts than seeds).
TEST_F(BatchCommands, SurveyShardsTogetherAreTheWholeSurvey) {
  const std::string list = "5-9,-3,100-104";
  const ToolRun whole = tool({"survey", list, "-q"});
  ASSERT_EQ(whole.status, 0) << whole.err;
  for (const int parts : {1, 2, 3, 11, 12}) {
    std::string joined;
    for (int part = 1; part <= parts; ++part) {
      const ToolRun run = tool({"survey", list, "--shard", std::to_string(part) + "/" + std::to_string(parts), "-q"});
      ASSERT_EQ(run.status, 0) << run.err;
      const size_t header_end = run.out.find('\n') + 1;
      if (part == 1) joined = run.out.substr(0, header_end);
      joined += run.out.substr(header_end);
    }
    EXPECT_EQ(joined, whole.out) << parts << " parts";
  }
  // find cuts its list the same way.
  const ToolRun found = tool({"find", list, "--where", "trees > 1000", "-q"});
  ASSERT_EQ(found.status, 0) << found.err;
  std::string joined;
  for (int part = 1; part <= 3; ++part) {
    const ToolRun run = tool({"find", list, "--where", "trees > 1000", "--shard", std::to_string(part) + "/3", "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    const size_t header_end = run.out.find('\n') + 1;
    joined += part == 1 ? run.out : run.out.substr(header_end);
  }
  EXPECT_EQ(joined, found.out);
}

// A turned map needs no --fort: check, export and info find the fort's side
// from the map; a --fort the map contradicts is warned about.
TEST_F(BatchCommands, TheFortsSideIsFoundFromTheMap) {
  ASSERT_EQ(tool({"generate", "5", "-q", "--fort", "north", "-o", path("north.vxl")}).status, 0);
  ASSERT_EQ(tool({"generate", "5", "-q", "--fort", "north", "--no-fort", "-o", path("bare.vxl")}).status, 0);
  struct Case {
    std::vector<std::string> words;
    const char* out;  // a part of standard output
    const char* err;  // a part of standard error, or "" for none at all
  };
  const std::string north = path("north.vxl"), bare = path("bare.vxl");
  const Case cases[] = {
      {{"info", north}, "\nfort: north\n", ""},
      {{"info", "--json", north}, "\"fort\": \"north\",", ""},
      {{"info", bare}, "\nfort: not found\n", ""},
      {{"info", "--json", bare}, "\"fort\": null,", ""},
      {{"check", north, "--fort", "east"},
       ": warning: the map's fort stands on the north side, not the east side that --fort names\n",
       ""},
      {{"export", north, "-o", "-", "--format", "txt"}, "#   green: x 128..384, y 16..127\n", ""},
      {{"export", bare, "-o", "-", "--format", "txt"}, "#   green: x 384..495, y 128..384\n", ""},
      {{"export", north, "-o", "-", "--format", "txt", "--fort", "west"},
       "#   green: x 16..127, y 127..383\n",
       "warning: the map's fort stands on the north side, not the west side that --fort names\n"},
  };
  for (const Case& c : cases) {
    const ToolRun run = tool(c.words);
    EXPECT_EQ(run.status, 0) << c.words[0] << c.words[1] << run.err;
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    if (*c.err == 0)
      EXPECT_EQ(run.err, "");
    else
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
  // Found, the side is the one --fort would name: the same file either way.
  EXPECT_EQ(tool({"export", north, "-o", "-", "--format", "txt"}).out,
            tool({"export", north, "-o", "-", "--format", "txt", "--fort", "north"}).out);
  const ToolRun check = tool({"check", north});
  EXPECT_EQ(check.out.find("--fort"), std::string::npos) << check.out;
}

TEST_F(BatchCommands, UsageErrors) {
  struct Case {
    std::vector<std::string> words;
    const char* err;
  };
  const Case cases[] = {
      {{"generate", "12abc", "-o", "x-{seed}.vxl"}, "zorvtool: not a seed: '12abc'"},
      {{"generate", "1-3", "-o", "x.vxl"}, "zorvtool: -o x.vxl would hold every map in one file"},
      {{"generate", "1-3"}, "zorvtool: --output is required"},
      {{"generate", "-o", "x-{seed}.vxl"}, "zorvtool: no seeds given"},
      {{"generate", "5-1", "-o", "x-{seed}.vxl"}, "zorvtool: range runs backwards: '5-1'"},
      {{"generate", "1", "-o", "x-{seed}.vxl", "--jobs", "0"}, "zorvtool: --jobs: must be a whole number from 1"},
      {{"generate", "1", "-o", "x-{seed}.vxl", "--jobs", "1025"}, "zorvtool: --jobs: must be a whole number from 1"},
      {{"survey", "1,,2"}, "zorvtool: empty item after '1'"},
      {{"survey", "1-8", "--shard", "0/4"}, "zorvtool: --shard: the part must be from 1 to 4, not '0/4'"},
      {{"survey", "1-8", "--shard", "5/4"}, "zorvtool: --shard: the part must be from 1 to 4, not '5/4'"},
      {{"survey", "1-8", "--shard", "1/0"}, "zorvtool: --shard: a list has at least one part, not '1/0'"},
      {{"survey", "1", "--bogus"}, "zorvtool: unknown option '--bogus'"},
      {{"survey", "x.vxl", "--sea", "4"}, "zorvtool: the map settings and --start-regions describe seeds, not map"},
      {{"survey", "x.vxl", "--shard", "1/2"}, "zorvtool: --shard parts a list of seeds, not map files"},
      {{"sheet", "-o", "s.png"}, "zorvtool: no FILE given, and no --seeds"},
      {{"sheet", "-", "-", "-o", "s.png"}, "zorvtool: standard input (-) can be read only once"},
      {{"sheet", "--seeds", "1-4", "-o", "s.png", "--desc"}, "zorvtool: --desc orders by --sort-by COLUMN"},
      {{"sheet", "x.vxl", "-o", "s.png", "--relief", "2"}, "zorvtool: the map settings describe the maps of --seeds"},
      {{"sheet", "--seeds", "1", "-o", "s.png", "--tile", "31"}, "zorvtool: --tile: must be a whole number from 32"},
      {{"sheet", "--seeds", "1", "-o", "s.png", "--tile", "1025"}, "zorvtool: --tile: must be a whole number from 32"},
      {{"sheet", "--seeds", "1", "-o", "s.png", "--columns", "0"},
       "zorvtool: --columns: must be a whole number from 1"},
      {{"sheet", "--seeds", "1", "-o", "s.png", "--columns", "257"},
       "zorvtool: --columns: must be a whole number from 1"},
      {{"generate", "1", "-o"}, "zorvtool: --output needs a value"},
      {{"sheet", "--seeds", "0-99999", "-o", "s.png"}, "zorvtool: the sheet would have"},
      // survey sweeps lists, checking every value; the other commands take one value.
      {{"survey", "5", "--relief", "0.5,9,2"}, "zorvtool: relief must be a number from 0.25 to 4, not '9'\n"},
      {{"survey", "5", "--fort", "east,up"}, "zorvtool: fort must be east, west, north or south, not 'up'\n"},
      {{"survey", "5", "--trees", "1,", "--json"}, "zorvtool: trees must be a number from 0 to 3, not ''\n"},
      {{"survey", "5", "--trees", "0,1", "--relief", "1,x"},
       "zorvtool: relief must be a number from 0.25 to 4, not 'x'"},
      {{"generate", "5", "-o", "x.vxl", "--relief", "0.5,2"},
       "zorvtool: --relief takes one value here, not the list '0.5,2' (only 'zorvtool survey' sweeps a list of "
       "values)"},
      {{"sheet", "--seeds", "5", "-o", "s.png", "--fort", "east,north"}, "zorvtool: --fort takes one value here"},
      {{"export", "x.vxl", "-o", "x.txt", "--trees", "1,2"}, "zorvtool: --trees takes one value here"},
      {{"generate", "5", "-o", "x.vxl", "--sea", "2.5"},
       "zorvtool: sea must be a whole number from 0 to 32, not '2.5'"},
      {{"sheet", "--seeds", "5", "-o", "s.png", "--sea", "-1"},
       "zorvtool: sea must be a whole number from 0 to 32, not '-1'"},
      {{"survey", "5", "--sea", "0,33"}, "zorvtool: sea must be a whole number from 0 to 32, not '33'"},
      {{"export", "x.vxl", "-o", "x.txt", "--sea", "4,8"}, "zorvtool: --sea takes one value here"},
      // Names that promise another format than the one written.
      {{"sheet", "--seeds", "1", "-o", "s.jpg"}, "zorvtool: s.jpg: the picture is a PNG: name it *.png"},
      {{"generate", "1-2", "-o", "zorv-{seed}.png"}, "zorvtool: zorv-{seed}.png: a map is a VXL file, not .png"},
      {{"generate", "1", "-o", "zorv.glb"}, "zorvtool: zorv.glb: a map is a VXL file, not .glb"},
      {{"find", "1-5"}, "zorvtool: --where is required"},
      // Not read as no limit.
      {{"find", "1-5", "--where", "seed > 0", "--limit", "-1"},
       "zorvtool: --limit: must be a whole number from 1 to 18446744073709551615, not '-1'"},
      {{"find", "1-5", "--where", "seed > 0", "--limit", "18446744073709551616"},
       "zorvtool: --limit: must be a whole number from 1 to 18446744073709551615, not '18446744073709551616'"},
      {{"find", "1-5", "--where", "watr > 1"}, "zorvtool: --where: unknown column 'watr' (the columns: seed,"},
      {{"find", "1-5", "--where", "trees >"}, "zorvtool: --where: 'trees' compares with a number, not the end"},
      {{"find", "1-5", "--where", "trees > 1", "--limit", "0"}, "zorvtool: --limit: must be a whole number from 1"},
      {{"find", "1-5", "--where", "trees > 1", "--limit", "+2"}, "zorvtool: --limit: must be a whole number from 1"},
      {{"find", "1-5", "--where", "trees > 1", "--relief", "1,2"}, "zorvtool: --relief takes one value here"},
  };
  for (const Case& c : cases) {
    const ToolRun run = tool(c.words);
    EXPECT_EQ(run.status, 2) << c.words[1];
    EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
    EXPECT_EQ(run.out, "") << c.words[1];  // not even survey's header
  }
}

// Numbers recomputed from a decoded map file. A column's ground is the top of
// its solid run from the bottom, less the plants standing on it.
struct FileFigures {
  // Height counted from the bottom, where the lowest voxel is 0.
  int highest_solid = 0;
  double water_share = 0;
  double blue_ground_mean = 0;
  // Stays empty when the file does not decode, so a comparison with a survey's digest fails.
  std::string sha256;
};

bool is_plant_colour(uint32_t colour) {
  switch (colour & 0xffffffu) {
    case 0x604020:
    case 0x507040:
    case 0x206020:
    case 0x204020:
      return true;
    default:
      return false;
  }
}

// z from the bottom (0) up, as the generator counts.
int ground_of_column(const VxlMap& map, int x, int y) {
  const int column = map.column_index(x, y);
  const uint64_t solid = map.solid[column];
  // Bit 63 of solid is the bottom voxel and bit 62 the one above it. With bits 63, 62 and 61 set
  // and 60 clear, z climbs from 0 to 2. The second loop then steps down past voxels in a plant
  // colour: if the top one is a trunk, the ground is 1. It stops at 0 and at the first voxel
  // without a stored colour.
  int z = 0;  // the bottom run: file z 63 upwards
  while (z + 1 < VXL_HEIGHT && ((solid >> (62 - z)) & 1)) ++z;
  while (z > 0 && map.has_colour(column, 63 - z) && is_plant_colour(map.colour_at(column, 63 - z))) --z;
  return z;
}

FileFigures figures_of_file(const std::string& path) {
  const std::vector<uint8_t> bytes = read_bytes(path);
  VxlMap map;
  VxlFault fault;
  FileFigures figures;
  if (!vxl_decode(bytes.data(), bytes.size(), 512, 512, map, fault)) return figures;
  figures.sha256 = sha256_of_bytes(bytes.data(), bytes.size());
  long long water = 0;
  for (int column = 0; column < map.columns(); ++column) {
    // The lowest set bit is the highest voxel, since file z counts downwards. A column with only
    // bit 63 gives 63 - 63 = 0. An empty column gives 63 - 64 = -1, which max ignores.
    figures.highest_solid = std::max(figures.highest_solid, 63 - std::countr_zero(map.solid[column]));
    // Counts a column as water when only its bottom voxel is solid or when its ground is at height
    // 0. The index is split as x = column % 512 and y = column / 512, so 513 is x 1, y 1.
    water += map.solid[column] == (1ull << 63) || ground_of_column(map, column % 512, column / 512) == 0;
  }
  figures.water_share = water / double(map.columns());
  const Rect blue = START_REGIONS[0].area;
  long long sum = 0;
  for (int x = blue.x0; x <= blue.x1; ++x)
    for (int y = blue.y0; y <= blue.y1; ++y) sum += ground_of_column(map, x, y);
  // The loops include x1 and y1, so the divisor is right only because width() and height() count
  // both ends.
  figures.blue_ground_mean = sum / double(blue.width() * blue.height());
  return figures;
}

// Makes one map per data line, keyed by the names in the header line. Quoting is not understood,
// so a comma inside a cell would split it. A row shorter than the header lacks its last keys, and
// at() then throws in the test that asks for them. Empty text gives no rows.
std::vector<std::map<std::string, std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream cells_in(line);
    for (std::string cell; std::getline(cells_in, cell, ',');) cells.push_back(cell);
    lines.push_back(cells);
  }
  std::vector<std::map<std::string, std::string>> rows;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::map<std::string, std::string> row;
    for (size_t k = 0; k < lines[0].size() && k < lines[i].size(); ++k) row[lines[0][k]] = lines[i][k];
    rows.push_back(row);
  }
  return rows;
}

TEST_F(BatchCommands, SurveyRowsAgreeWithTheWrittenMaps) {
  ASSERT_EQ(tool({"generate", "1,16", "-o", path("{seed}.vxl"), "-q"}).status, 0);
  const ToolRun run = tool({"survey", "16,1", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = csv_rows(run.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("seed"), "16");  // in the order given, whatever finished first
  for (const auto& row : rows) {
    const FileFigures file = figures_of_file(path(row.at("seed") + ".vxl"));
    EXPECT_EQ(row.at("sha256"), file.sha256);
    EXPECT_EQ(std::stoi(row.at("highest_solid")), file.highest_solid);
    EXPECT_NEAR(std::stod(row.at("water_share")), file.water_share, 0.00005);
    // A trunk hidden inside its crown keeps no colour in the file, so the
    // file's ground reads a little high under a few trees.
    EXPECT_NEAR(std::stod(row.at("blue_ground_mean")), file.blue_ground_mean, 0.1);
    EXPECT_EQ(row.at("narrow_hall"), row.at("seed") == "16" ? "1" : "0");  // seed 16 has a narrow hall
  }
  EXPECT_EQ(rows[1].at("vegetation_draws"), "22461");  // seed 1's draws, as the design notes give them
  EXPECT_EQ(rows[1].at("fort_draws"), "221");
  // A word such as -1294967296 is a seed, not an option.
  const ToolRun negative = tool({"survey", "-1294967296", "-q", "--json"});
  EXPECT_NE(negative.out.find(golden(-1294967296).sha256), std::string::npos) << negative.out << negative.err;
  const ToolRun json = tool({"survey", "1", "--json", "-q"});
  EXPECT_EQ(json.out.rfind("{\"seed\": 1, \"fort_side\": \"east\", \"relief\": 1, \"sea\": 0, \"tree_density\": 1, "
                           "\"no_fort\": false, \"ground_max\": ",
                           0),
            0u)
      << json.out;
  EXPECT_NE(json.out.find("\"narrow_hall\": false"), std::string::npos);
  EXPECT_NE(json.out.find("\"sha256\": \"" + std::string(golden(1).sha256) + "\"}"), std::string::npos);
}

// The settings of one survey row, as its columns name them and as the
// command line gives them.
struct RowSettings {
  const char* fort;
  const char* relief;
  const char* trees;
  bool no_fort = false;
  const char* sea = "0";
};

std::vector<std::string> setting_words(const RowSettings& settings) {
  std::vector<std::string> words{"--fort",  settings.fort,  "--relief", settings.relief,
                                 "--trees", settings.trees, "--sea",    settings.sea};
  if (settings.no_fort) words.push_back("--no-fort");
  return words;
}

// Rows come seed by seed, and for each seed fort, relief, sea and trees vary
// like digits, trees fastest, each list in the order written, also when the rows
// are made in parallel. Each row is the row and the map of a survey of that
// one seed and setting.
TEST_F(BatchCommands, SurveySweepsSettingsInADocumentedOrder) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::pair<int32_t, RowSettings>> rows;
  };
  const Case cases[] = {
      {{"5,6", "--relief", "2,0.5"},
       {{5, {"east", "2", "1"}}, {5, {"east", "0.5", "1"}}, {6, {"east", "2", "1"}}, {6, {"east", "0.5", "1"}}}},
      {{"5", "--trees", "0,2.5", "--fort", "north,west", "--relief", "1.5"},
       {{5, {"north", "1.5", "0"}},
        {5, {"north", "1.5", "2.5"}},
        {5, {"west", "1.5", "0"}},
        {5, {"west", "1.5", "2.5"}}}},
      {{"-3", "--no-fort", "--trees", "3,1e-1"}, {{-3, {"east", "1", "3", true}}, {-3, {"east", "1", "0.1", true}}}},
      {{"5", "--trees", "0,1", "--sea", "6,0", "--relief", "4"},
       {{5, {"east", "4", "0", false, "6"}},
        {5, {"east", "4", "1", false, "6"}},
        {5, {"east", "4", "0", false, "0"}},
        {5, {"east", "4", "1", false, "0"}}}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words{"survey"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    words.insert(words.end(), {"--jobs", "3", "-q"});
    const ToolRun sweep = tool(words);
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    const auto rows = csv_rows(sweep.out);
    ASSERT_EQ(rows.size(), c.rows.size()) << sweep.out;
    for (size_t i = 0; i < rows.size(); ++i) {
      const auto& [seed, settings] = c.rows[i];
      const auto& row = rows[i];
      EXPECT_EQ(row.at("seed"), std::to_string(seed)) << i;
      EXPECT_EQ(row.at("fort_side"), settings.fort) << i;
      EXPECT_EQ(row.at("relief"), settings.relief) << i;
      EXPECT_EQ(row.at("sea"), settings.sea) << i;
      EXPECT_EQ(row.at("tree_density"), settings.trees) << i;
      EXPECT_EQ(row.at("no_fort"), settings.no_fort ? "1" : "0") << i;
      std::vector<std::string> single_words{"survey", std::to_string(seed), "-q"};
      for (const std::string& word : setting_words(settings)) single_words.push_back(word);
      const ToolRun single = tool(single_words);
      ASSERT_EQ(single.status, 0) << single.err;
      EXPECT_EQ(csv_rows(single.out).at(0), row) << i;
      Options options;
      ASSERT_FALSE(set_setting(options, "fort", settings.fort));
      ASSERT_FALSE(set_setting(options, "relief", settings.relief));
      ASSERT_FALSE(set_setting(options, "trees", settings.trees));
      ASSERT_FALSE(set_setting(options, "sea", settings.sea));
      options.no_fort = settings.no_fort;
      const std::vector<uint8_t> map = encode_vxl(generate(seed, options));
      EXPECT_EQ(row.at("sha256"), sha256_of_bytes(map.data(), map.size())) << i;
    }
  }
}

// The sea spares no start region: seed 58's blue one floods at sea 32, which
// check warns about and survey's region columns show.
TEST_F(BatchCommands, AFloodedStartRegionIsReported) {
  ASSERT_EQ(tool({"generate", "58", "-o", path("wet.vxl"), "--sea", "32", "-q"}).status, 0);
  const ToolRun check = tool({"check", path("wet.vxl")});
  EXPECT_EQ(check.status, 0);
  EXPECT_NE(check.out.find("warning: the blue start region has no ground above the bottom layer"), std::string::npos)
      << check.out;
  const auto rows = csv_rows(tool({"survey", "58", "--sea", "0,32", "-q"}).out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0].at("blue_ground_mean"), "0.000");
  EXPECT_EQ(rows[1].at("blue_ground_mean"), "0.000");
  EXPECT_EQ(rows[1].at("sha256"), sha256_of_file(path("wet.vxl")));
}

// find prints exactly survey's rows of the seeds that match, in the list's
// order, at every stage a condition can need; --limit keeps the first ones.
TEST_F(BatchCommands, FindPrintsTheSurveysMatchingRows) {
  const ToolRun survey = tool({"survey", "1-30", "--relief", "1.5", "-q", "--jobs", "4"});
  ASSERT_EQ(survey.status, 0) << survey.err;
  const auto rows = csv_rows(survey.out);
  ASSERT_EQ(rows.size(), 30u);
  std::vector<std::string> lines;
  std::istringstream in(survey.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  const auto number = [](const std::map<std::string, std::string>& row, const char* column) {
    return std::stod(row.at(column));
  };
  struct Case {
    std::string where;
    std::function<bool(const std::map<std::string, std::string>&)> keeps;
  };
  const Case cases[] = {
      {"water_share > 0.023 and ground_max >= 18",
       [&](const auto& r) { return number(r, "water_share") > 0.023 && number(r, "ground_max") >= 18; }},
      {"trees >= 1460 or not (blue_ground_mean < 11)",
       [&](const auto& r) { return number(r, "trees") >= 1460 || !(number(r, "blue_ground_mean") < 11); }},
      {"narrow_hall == 1 or highest_solid > 28",
       [&](const auto& r) { return r.at("narrow_hall") == "1" || number(r, "highest_solid") > 28; }},
      {"sha256 == " + rows[6].at("sha256") + " or seed == 30",
       [&](const auto& r) { return r.at("seed") == "7" || r.at("seed") == "30"; }},
  };
  for (const Case& c : cases) {
    std::string expected = lines[0];
    int matches = 0;
    for (size_t i = 0; i < rows.size(); ++i)
      if (c.keeps(rows[i])) expected += lines[i + 1], ++matches;
    ASSERT_GT(matches, 1) << c.where;
    ASSERT_LT(matches, 30) << c.where;
    const ToolRun find = tool({"find", "1-30", "--where", c.where, "--relief", "1.5", "-q", "--jobs", "4"});
    EXPECT_EQ(find.status, 0) << find.err;
    EXPECT_EQ(find.out, expected) << c.where;
  }
  const ToolRun limited = tool({"find", "1-30", "--where", cases[1].where, "--relief=1.5", "--limit", "2", "--jobs", "1"});
  EXPECT_EQ(limited.status, 0) << limited.err;
  EXPECT_NE(limited.err.find(" 2 matches  in "), std::string::npos) << limited.err;
  EXPECT_EQ(limited.err.find(" left"), std::string::npos) << "time left in an ended search: " << limited.err;
  const auto limited_rows = csv_rows(limited.out);
  ASSERT_EQ(limited_rows.size(), 2u);
  std::vector<std::string> first_two;
  for (const auto& row : rows)
    if (cases[1].keeps(row) && first_two.size() < 2) first_two.push_back(row.at("seed"));
  EXPECT_EQ(limited_rows[0].at("seed"), first_two[0]);
  EXPECT_EQ(limited_rows[1].at("seed"), first_two[1]);
  const ToolRun json = tool({"find", "7", "--where", "seed == 7", "--json", "--relief", "1.5", "-q"});
  EXPECT_EQ(json.out, tool({"survey", "7", "--json", "--relief", "1.5", "-q"}).out);
}

// A reader that stops reading (head) stops the search at once: find flushes
// each row, and a flush that fails ends the run with SIGPIPE's status rather
// than surveying the rest of the list on every core.
TEST_F(BatchCommands, FindStopsOnceItsReaderHasGone) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  posix_spawn_file_actions_addclose(&actions, ends[1]);
  posix_spawn_file_actions_addopen(&actions, 2, path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> words{ZORVTOOL_PATH, "find", "1-600", "--where", "trees > 0", "--jobs", "2"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, ZORVTOOL_PATH, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  std::string first_line;
  for (char c = 0; c != '\n' && read(ends[0], &c, 1) == 1;) first_line += c;  // the header, as head -1 reads it
  close(ends[0]);
  EXPECT_EQ(wait_for_status(pid), 141);
  EXPECT_EQ(first_line.rfind("seed,fort_side,", 0), 0u) << first_line;
  const std::string err = read_text(path("stderr"));
  EXPECT_EQ(err.find("600/600"), std::string::npos) << err;
  EXPECT_EQ(err.find("cannot write"), std::string::npos) << err;
}

// Once the output fails no later row can be written, so no more seeds are
// surveyed: a full disk ends a long list at once, not at its end.
TEST_F(BatchCommands, AFailedOutputStopsTheBatch) {
  const std::vector<std::string> cases[] = {
      {"survey", "1-600", "--jobs", "2"},
      {"find", "1-600", "--where", "trees > 0", "--json", "--jobs", "2"},
  };
  for (const std::vector<std::string>& words : cases) {
    const ToolRun run =
        finish_capturing(spawn_capturing(ZORVTOOL_PATH, words, "/dev/full", path("stderr")), "/dev/null", path("stderr"));
    EXPECT_EQ(run.status, 1) << words[0];
    EXPECT_NE(run.err.find("zorvtool: cannot write the output: No space left on device\n"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("600/600"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(" in 0:"), std::string::npos) << "a closing progress line: " << run.err;
  }
}

// An output that takes nothing is one message with its reason, whatever find
// had to write when it failed.
TEST_F(BatchCommands, FindNamesWhyItsOutputFailed) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"find", "1-3", "--where", "trees > 0", "-q"}, "zorvtool: standard output: No space left on device\n"},
      {{"find", "1-3", "--where", "trees < 0", "-q"}, "zorvtool: standard output: No space left on device\n"},
      {{"find", "1-3", "--where", "trees > 0", "-q", "--json"},
       "zorvtool: cannot write the output: No space left on device\n"},
  };
  for (const auto& [words, err] : cases) {
    const ToolRun run = finish_capturing(spawn_capturing(ZORVTOOL_PATH, words, "/dev/full", path("stderr")),
                                         "/dev/null", path("stderr"));
    EXPECT_EQ(run.status, 1) << words[3];
    EXPECT_EQ(run.err, err) << words[3];
  }
}

// A file's row: the columns a file can give, each from its surface; a file
// that is not a map gets a row that says why and the others still come.
TEST_F(BatchCommands, SurveyOfMapFiles) {
  ASSERT_EQ(tool({"generate", "1,16", "-o", path("{seed}.vxl"), "-q"}).status, 0);
  std::vector<uint8_t> cut = read_bytes(path("1.vxl"));
  cut.resize(1000);
  write_bytes(path("broken.vxl"), cut);
  const ToolRun seeds = tool({"survey", "1,16", "-q"});
  const ToolRun files = tool({"survey", path("1.vxl"), path("broken.vxl"), path("16.vxl")});
  EXPECT_EQ(files.status, 1);
  EXPECT_NE(files.err.find(path("broken.vxl") + ": malformed: "), std::string::npos) << files.err;
  const auto seed_rows = csv_rows(seeds.out), file_rows = csv_rows(files.out);
  ASSERT_EQ(file_rows.size(), 3u);
  for (size_t i : {0u, 2u}) {
    const auto& file = file_rows[i];
    const auto& seed = seed_rows[i / 2];
    EXPECT_EQ(file.at("sha256"), seed.at("sha256"));
    EXPECT_EQ(file.at("water_share"), seed.at("water_share"));
    EXPECT_EQ(file.at("surface_max"), seed.at("highest_solid"));
    EXPECT_EQ(file.count("error"), 0u);  // the empty last cell
  }
  EXPECT_EQ(file_rows[1].at("file"), path("broken.vxl"));
  EXPECT_EQ(file_rows[1].at("error").rfind("\"malformed: offset 1000", 0), 0u);
  EXPECT_EQ(file_rows[1].count("sha256"), 1u);
  EXPECT_EQ(file_rows[1].at("sha256"), "");
  const ToolRun json = tool({"survey", path("16.vxl"), "--json"});
  EXPECT_NE(json.out.find("\"sha256\": \"" + seed_rows[1].at("sha256") + "\""), std::string::npos) << json.out;
  const ToolRun info = tool({"info", path("16.vxl")});
  EXPECT_NE(info.out.find("\nsha256: " + seed_rows[1].at("sha256") + "\n"), std::string::npos) << info.out;
  const ToolRun mixed = tool({"survey", "1", path("1.vxl")});
  EXPECT_EQ(mixed.status, 2);
  EXPECT_EQ(mixed.err.rfind("zorvtool: give seeds or map files, not both", 0), 0u) << mixed.err;
}

// A survey of map files stopped by a signal leaves whole rows: each row goes
// out as it is made, not in blocks that end inside one.
TEST_F(BatchCommands, AStoppedSurveyOfFilesLeavesWholeRows) {
  ASSERT_EQ(tool({"generate", "1", "-o", path("1.vxl"), "-q"}).status, 0);
  const std::vector<std::string> words(600, path("1.vxl"));
  std::vector<std::string> survey{"survey"};
  survey.insert(survey.end(), words.begin(), words.end());
  const pid_t pid = start(ZORVTOOL_PATH, survey);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (file_size(path("stdout")) <= 0 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  kill(pid, SIGTERM);
  const ToolRun run = finish(pid);
  ASSERT_EQ(run.status, 128 + SIGTERM) << "ended before the signal: " << run.err;
  ASSERT_FALSE(run.out.empty());
  EXPECT_EQ(run.out.back(), '\n') << "a row cut short: " << run.out.substr(run.out.size() - std::min<size_t>(80, run.out.size()));
  const auto rows = csv_rows(run.out);
  ASSERT_GT(rows.size(), 0u);
  ASSERT_LT(rows.size(), words.size());
  for (const auto& row : rows) EXPECT_EQ(row.at("file"), path("1.vxl"));
}

struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

Png read_png(const std::string& path) {
  png_image image;
  // libpng's simplified interface requires a zeroed structure with its version set before the
  // first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  Png png;
  // An unreadable file gives a picture of 0 by 0, which fails the callers' checks of its size.
  if (!png_image_begin_read_from_file(&image, path.c_str())) return png;
  // The format has to be set before the size is computed, as it fixes the bytes per pixel. In RGB
  // a sheet of 128 by 192 needs 128 * 192 * 3 = 73728 bytes.
  image.format = PNG_FORMAT_RGB;
  png.width = int(image.width);
  png.height = int(image.height);
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr);
  return png;
}

TEST_F(BatchCommands, SheetOfSeedsAndFiles) {
  ASSERT_EQ(tool({"generate", "1", "-o", path("1.vxl"), "-q"}).status, 0);
  std::vector<uint8_t> cut = read_bytes(path("1.vxl"));
  cut.resize(1000);
  write_bytes(path("broken.vxl"), cut);
  const ToolRun run = tool({"sheet", path("1.vxl"), path("broken.vxl"), "--seeds", "1,2,3", "--columns", "2", "--tile",
                            "64", "-o", path("sheet.png"), "-q"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(path("broken.vxl") + ": malformed: "), std::string::npos) << run.err;
  const Png sheet = read_png(path("sheet.png"));
  ASSERT_EQ(sheet.width, 2 * 64);
  ASSERT_EQ(sheet.height, 3 * 64);
  const auto pixel = [&](int x, int y) { return &sheet.rgb[(size_t(y) * size_t(sheet.width) + size_t(x)) * 3]; };
  int red = 0;  // the broken file's tile is red where its message leaves room
  for (int y = 1; y < 63; ++y)
    for (int x = 65; x < 127; ++x) red += pixel(x, y)[0] == 120 && pixel(x, y)[1] == 16;
  EXPECT_GT(red, 64);
  // The file of seed 1 and seed 1 made in memory give the same tile; the labels differ,
  // so compare below them.
  for (int y = 30; y < 63; ++y)
    for (int x = 1; x < 63; ++x) ASSERT_EQ(std::memcmp(pixel(x, y), pixel(x, 64 + y), 3), 0) << x << ", " << y;
  const ToolRun hundred = tool({"sheet", "--seeds", "1-100", "--tile", "48", "-o", path("hundred.png"), "-q"});
  ASSERT_EQ(hundred.status, 0) << hundred.err;
  EXPECT_EQ(read_png(path("hundred.png")).width, 10 * 48);
}

// Tiles sorted by a survey column; iso tiles twice as wide as high; a height
// sheet with one legend; each tile with a second line of numbers.
TEST_F(BatchCommands, SheetSortsItsTilesAndFitsItsViews) {
  const ToolRun survey = tool({"survey", "1-3", "-q"});
  auto rows = csv_rows(survey.out);
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return std::stod(a.at("water_share")) > std::stod(b.at("water_share"));
  });
  const ToolRun sorted = tool({"sheet", "--seeds", "1-3", "--sort-by", "water_share", "--desc", "--tile", "64",
                               "--columns", "3", "-o", path("sorted.png"), "-q"});
  ASSERT_EQ(sorted.status, 0) << sorted.err;
  const Png sheet = read_png(path("sorted.png"));
  ASSERT_EQ(sheet.width, 3 * 64);
  for (int i = 0; i < 3; ++i) {
    const std::string seed = rows[size_t(i)].at("seed");
    ASSERT_EQ(tool({"sheet", "--seeds", seed, "--tile", "64", "-o", path("one.png"), "-q"}).status, 0);
    const Png one = read_png(path("one.png"));
    for (int y = 0; y < 64; ++y)
      ASSERT_EQ(std::memcmp(&sheet.rgb[(size_t(y) * size_t(sheet.width) + size_t(i) * 64) * 3],
                            &one.rgb[size_t(y) * 64 * 3], 64 * 3),
                0)
          << "tile " << i << " is not seed " << seed << " (row " << y << ")";
  }
  const ToolRun iso = tool({"sheet", "--seeds", "1,2", "--view", "iso", "--tile", "64", "-o", path("iso.png"), "-q"});
  ASSERT_EQ(iso.status, 0) << iso.err;
  const Png iso_sheet = read_png(path("iso.png"));
  EXPECT_EQ(iso_sheet.width, 2 * 2 * 64);
  EXPECT_EQ(iso_sheet.height, 64);
  // Its pictures fill the tiles: the rows through a tile's middle are mostly map, not black.
  int black = 0;
  for (int x = 0; x < iso_sheet.width; ++x)
    black += iso_sheet.rgb[(size_t(34) * size_t(iso_sheet.width) + size_t(x)) * 3] < 8;
  EXPECT_LT(black, iso_sheet.width / 4);
  const ToolRun height = tool(
      {"sheet", "--seeds", "1-4", "--view", "height", "--tile", "100", "--columns", "4", "-o", path("h.png"), "-q"});
  ASSERT_EQ(height.status, 0) << height.err;
  const Png height_sheet = read_png(path("h.png"));
  const HeightLegendLayout legend = height_legend_layout(1);
  ASSERT_EQ(height_sheet.width, 400);
  ASSERT_EQ(height_sheet.height, 100 + legend.height);
  const int bar_y = 100 + (legend.bar_top + legend.bar_bottom) / 2;
  for (int h : {0, 16, 32}) {
    const uint8_t* p = &height_sheet.rgb[(size_t(bar_y) * 400 + size_t(legend.tick_x(h))) * 3];
    EXPECT_EQ(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2], height_tint(h)) << h;
  }
  // A sheet narrower than the legend is widened to hold it whole.
  ASSERT_EQ(tool({"sheet", "--seeds", "1", "--view", "height", "--tile", "64", "-o", path("narrow.png"), "-q"}).status,
            0);
  EXPECT_GT(read_png(path("narrow.png")).width, 350);
  const ToolRun bad = tool({"sheet", "--seeds", "1", "--sort-by", "wetness", "-o", path("x.png"), "-q"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err.rfind("zorvtool: --sort-by: no column 'wetness' for these maps (seeds: seed, fort_side,", 0), 0u)
      << bad.err;
  EXPECT_EQ(file_size(path("x.png")), -1);
}

}  // namespace

namespace {

struct LimitedBatch {
  const char* name;
  std::vector<std::string> words;  // after the command; out/ is the run's folder for files
  int kibibytes;                   // an address space where four jobs do not fit and one does
};

class BatchUnderAMemoryLimit : public BatchCommands, public testing::WithParamInterface<LimitedBatch> {
 protected:
  // One malloc arena: the arenas of job threads that left stay mapped, and
  // would count against the limit by how the threads happened to run.
  ToolRun limited(const std::vector<std::string>& words, int kibibytes) {
    std::vector<std::string> shell{
        "-c", "ulimit -v " + std::to_string(kibibytes) + "; MALLOC_ARENA_MAX=1 exec \"$0\" \"$@\"", ZORVTOOL_PATH};
    shell.insert(shell.end(), words.begin(), words.end());
    return finish(start("/bin/sh", shell));
  }
};

// Jobs that run out of memory leave; their seeds go to the jobs that remain,
// and every seed comes out as without a limit.
TEST_P(BatchUnderAMemoryLimit, DropsJobsAndMakesEverySeed) {
  if (ZORV_SANITIZED) GTEST_SKIP() << "memory limits break sanitizers";
  std::vector<std::string> words = GetParam().words;
  for (std::string& word : words)
    if (word.rfind("out/", 0) == 0) word = path("limited/" + word.substr(4));
  ASSERT_EQ(mkdir(path("limited").c_str(), 0755), 0);
  const ToolRun run = limited(words, GetParam().kibibytes);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("zorvtool: warning: out of memory: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" of 4 jobs kept running\n"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("failed"), std::string::npos) << run.err;

  words = GetParam().words;
  for (std::string& word : words)
    if (word.rfind("out/", 0) == 0) word = path("free/" + word.substr(4));
  ASSERT_EQ(mkdir(path("free").c_str(), 0755), 0);
  const ToolRun free = tool(words);
  ASSERT_EQ(free.status, 0) << free.err;
  EXPECT_EQ(free.err, "") << "a warning although no job was dropped";
  EXPECT_EQ(run.out, free.out);
  EXPECT_EQ(folder("limited"), folder("free"));
  for (const std::string& name : folder("free"))
    EXPECT_EQ(read_bytes(path("limited/" + name)), read_bytes(path("free/" + name))) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, BatchUnderAMemoryLimit,
    testing::Values(
        LimitedBatch{"generate", {"generate", "1-6", "-o", "out/{seed}.vxl", "--txt", "-j", "4", "-q"}, 90000},
        LimitedBatch{"survey", {"survey", "1-6", "-j", "4", "-q"}, 90000},
        LimitedBatch{"sheet", {"sheet", "--seeds", "1-6", "--tile", "48", "-o", "out/s.png", "-j", "4", "-q"}, 90000}),
    [](const testing::TestParamInfo<LimitedBatch>& info) { return std::string(info.param.name); });

}  // namespace
