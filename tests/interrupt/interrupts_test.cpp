// How zorvgen and zorvtool answer SIGINT, SIGTERM and SIGHUP: the same rules
// for all three, signals the caller ignored stay ignored, and no temporary
// file outlives a second interrupt however many jobs are writing.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "support/golden_maps.h"
#include "support/test_support.h"

namespace {

struct RunResult {
  int status;
  std::string err;
};

// Runs a shell script in the folder with $ZORVGEN, $ZORVTOOL and $FAULTS set.
RunResult run_script(const TempDir& folder, const std::string& script) {
  TempDir capture;
  const std::string command = "cd '" + folder.path() + "' && ZORVGEN='" + ZORVGEN_PATH + "' ZORVTOOL='" +
                              ZORVTOOL_PATH + "' FAULTS='" + FAULT_INJECTION_PATH + "' /bin/bash -c '" + script +
                              "' >/dev/null 2>'" + capture.file("err") + "' </dev/null";
  const int raw = std::system(command.c_str());
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return {status, read_text(capture.file("err"))};
}

const char* golden_sha256(int32_t seed) {
  for (const GoldenMap& map : golden_maps())
    if (map.seed == seed && !map.start_regions) return map.sha256;
  return "";
}

std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  DIR* dir = opendir(folder.c_str());
  for (dirent* entry; dir && (entry = readdir(dir));)
    if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, "..")) names.insert(entry->d_name);
  if (dir) closedir(dir);
  return names;
}

int hidden_names_in(const std::string& folder) {
  int hidden = 0;
  for (const std::string& name : names_in(folder)) hidden += name[0] == '.';
  return hidden;
}

struct SignalCase {
  const char* name;
  int signal_number;
  bool ignored_by_the_caller;
};

class BatchSignals : public ::testing::TestWithParam<SignalCase> {};

// The signal comes from inside, at the first map's flush, so the timing is
// exact: the batch finishes the map it is writing and starts no other; a
// signal the caller ignored changes nothing.
TEST_P(BatchSignals, AskTheBatchToStopUnlessIgnored) {
  if (ZORV_SANITIZED) GTEST_SKIP() << "preloaded faults do not mix with the sanitizers";
  const SignalCase& c = GetParam();
  TempDir folder;
  const std::string ignore = c.ignored_by_the_caller ? "trap \"\" " + std::to_string(c.signal_number) + "; " : "";
  const RunResult run = run_script(folder, ignore + "LD_PRELOAD=\"$FAULTS\" ZORV_FAULT_SIGNAL=" +
                                               std::to_string(c.signal_number) +
                                               " ZORV_FAULT_SIGNAL_AT=fsync exec \"$ZORVTOOL\" generate 1,16,82 "
                                               "-o {seed}.vxl --jobs 1 -q");
  if (c.ignored_by_the_caller) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(names_in(folder.path()), (std::set<std::string>{"1.vxl", "16.vxl", "82.vxl"}));
  } else {
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_NE(run.err.find("interrupted: 1 of 3 maps made"), std::string::npos) << run.err;
    EXPECT_EQ(names_in(folder.path()), (std::set<std::string>{"1.vxl"}));
  }
  EXPECT_EQ(sha256_of_file(folder.file("1.vxl")), golden_sha256(1));
}

INSTANTIATE_TEST_SUITE_P(Signals, BatchSignals,
                         ::testing::Values(SignalCase{"sigint", SIGINT, false}, SignalCase{"sigterm", SIGTERM, false},
                                           SignalCase{"sighup", SIGHUP, false},
                                           SignalCase{"sigint_ignored", SIGINT, true},
                                           SignalCase{"sigterm_ignored", SIGTERM, true},
                                           SignalCase{"sighup_ignored", SIGHUP, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// zorvgen keeps an ignored SIGHUP ignored too (as under nohup): the map is made.
TEST(ZorvgenSignals, IgnoredHangupLeavesTheRunAlone) {
  if (ZORV_SANITIZED) GTEST_SKIP() << "preloaded faults do not mix with the sanitizers";
  TempDir folder;
  const RunResult run = run_script(
      folder, "trap \"\" HUP; LD_PRELOAD=\"$FAULTS\" ZORV_FAULT_SIGNAL=1 ZORV_FAULT_SIGNAL_AT=fsync exec \"$ZORVGEN\" "
              "-s 1 -o map.vxl");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(sha256_of_file(folder.file("map.vxl")), golden_sha256(1));
}

// On a filesystem without unnamed files every writer has a hidden name; with
// more writers than a single run needs, the second interrupt must still find
// and remove every one of them.
TEST(ManyWriters, SecondInterruptLeavesNoTemporaryFile) {
  if (ZORV_SANITIZED) GTEST_SKIP() << "preloaded faults do not mix with the sanitizers";
  constexpr int JOBS = 12;
  TempDir folder;
  const std::string maps = folder.file("maps");
  ASSERT_EQ(mkdir(maps.c_str(), 0755), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("LD_PRELOAD", FAULT_INJECTION_PATH, 1);
    setenv("ZORV_FAULT_NO_TMPFILE", "1", 1);
    setenv("ZORV_FAULT_FSYNC_DELAY_MS", "20000", 1);
    setenv("OMP_NUM_THREADS", "1", 1);
    const std::string pattern = maps + "/{seed}.vxl";
    execl(ZORVTOOL_PATH, ZORVTOOL_PATH, "generate", "1-12", "-o", pattern.c_str(), "--jobs", "12", "-q", nullptr);
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (hidden_names_in(maps) < JOBS && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const int writing = hidden_names_in(maps);
  kill(pid, SIGINT);  // asks the batch to stop
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(pid, SIGINT);  // removes what is being written and ends the program
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(writing, JOBS) << "the writers never all reached their flush";
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  for (const std::string& name : names_in(maps)) EXPECT_NE(name[0], '.') << "left behind: " << name;
}

}  // namespace
