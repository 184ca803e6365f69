// The library under address-space limits: every call makes the golden map or
// says ENOMEM, whether one caller makes it or several at once; the process is
// never ended by the OpenMP runtime or anything else.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <sstream>

#include "support/golden_maps.h"
#include "support/test_support.h"
#include "zorv/zorv.h"

namespace {

struct LimitedRun {
  int status = -1;
  std::string out;
};

LimitedRun run_limited(int kibibytes, int callers) {
  TempDir folder;
  // Four threads per call whatever the machine's cores and load, so that
  // every run starts teams, several callers' at once.
  const std::string command = "ulimit -v " + std::to_string(kibibytes) +
                              "; OMP_NUM_THREADS=4 exec '" MEMORY_LIMIT_CALLER "' " + std::to_string(callers) + " >'" +
                              folder.file("out") + "' 2>&1";
  LimitedRun run;
  run.status = std::system(command.c_str());
  run.out = read_text(folder.file("out"));
  return run;
}

std::string golden_line() {
  unsigned char* data = nullptr;
  size_t size = 0;
  EXPECT_EQ(zorv_generate_vxl(1, 0, &data, &size), 0);
  EXPECT_EQ(sha256_of_bytes(data, size), reference_maps[0].sha256);
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
  zorv_free(data);
  char line[64];
  std::snprintf(line, sizeof line, "ok %zu %016llx", size, static_cast<unsigned long long>(hash));
  return line;
}

struct Limit {
  int kibibytes;
  int callers;
};

class MemoryLimit : public testing::TestWithParam<Limit> {};

TEST_P(MemoryLimit, EveryCallMakesTheGoldenMapOrSaysEnomem) {
  if (ZORV_SANITIZED) GTEST_SKIP() << "memory limits break sanitizers";
  const Limit limit = GetParam();
  const std::string golden = golden_line();
  const LimitedRun run = run_limited(limit.kibibytes, limit.callers);
  ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status << "\n" << run.out;
  std::istringstream lines(run.out);
  int calls = 0;
  for (std::string line; std::getline(lines, line); ++calls)
    EXPECT_TRUE(line == golden || line == "error " + std::to_string(ENOMEM)) << line;
  EXPECT_EQ(calls, limit.callers) << run.out;
}

// From below what one map needs to room for several maps and all their threads.
INSTANTIATE_TEST_SUITE_P(Library, MemoryLimit,
                         testing::Values(Limit{100000, 1}, Limit{150000, 1}, Limit{300000, 1}, Limit{1000000, 1},
                                         Limit{2000000, 1}, Limit{150000, 8}, Limit{400000, 8}, Limit{800000, 8},
                                         Limit{2000000, 8}, Limit{500000, 16}, Limit{1000000, 16}),
                         [](const testing::TestParamInfo<Limit>& info) {
                           return std::to_string(info.param.kibibytes) + "_kib_" + std::to_string(info.param.callers) +
                                  "_callers";
                         });

// The limits above reach both outcomes: one where calls succeed, one where some say ENOMEM.
TEST(MemoryLimits, ReachBothOutcomes) {
  if (ZORV_SANITIZED) GTEST_SKIP() << "memory limits break sanitizers";
  EXPECT_NE(run_limited(2000000, 1).out.find("ok "), std::string::npos);
  EXPECT_NE(run_limited(100000, 8).out.find("error "), std::string::npos);
}

}  // namespace
