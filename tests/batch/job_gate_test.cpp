// How many of a batch's jobs work at once when the batch follows the load.
#include "batch/job_gate.h"

#include "batch/cpu_set_load.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct AllowedCase {
  int free_cpus, working_jobs, most, expected;
};

TEST(JobsAllowed, FreeCpusPlusTheBatchsOwnWorkingJobsWithinBounds) {
  const AllowedCase cases[] = {
      {4, 0, 15, 4},    // an idle share of the machine
      {1, 3, 15, 4},    // one more CPU free beside the batch's three jobs
      {0, 3, 15, 3},    // none free: the working jobs go on, no new one
      {-2, 5, 15, 3},   // others took CPUs since: the batch shrinks
      {-9, 2, 15, 1},   // a crowded machine still runs one job
      {40, 2, 15, 15},  // never more than the CPUs the process may use
      {3, 0, 0, 1},
  };
  for (const AllowedCase& c : cases)
    EXPECT_EQ(zorv::jobs_allowed(c.free_cpus, c.working_jobs, c.most), c.expected)
        << c.free_cpus << " free, " << c.working_jobs << " working, at most " << c.most;
}

// Two CPUs of four in the set: their busy times (user nice system irq
// softirq) and idle plus iowait; steal and the guests are left out.
TEST(CpuSetLoad, SumsTheTimesOfTheCpusInTheSet) {
  const char* const stat =
      "cpu  100 0 100 800 0 0 0 50 0 0\n"
      "cpu0 10 1 2 100 5 0 0 9 0 0\n"
      "cpu1 20 0 10 300 0 3 4 7 0 0\n"
      "cpu2 30 0 0 100 0 0 0 0 0 0\n"
      "cpu3 5 0 5 100 0 0 0 0 0 0\n"
      "intr 12345 0 0\n"
      "procs_running 3\n";
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(1, &set);
  CPU_SET(2, &set);
  zorv::CpuTimes times;
  ASSERT_TRUE(zorv::parse_cpu_times(stat, set, times));
  EXPECT_EQ(times.busy, 37u + 30u);
  EXPECT_EQ(times.total, 337u + 130u);
  CPU_SET(7, &set);  // a CPU without a line
  EXPECT_FALSE(zorv::parse_cpu_times(stat, set, times));
  CPU_CLR(7, &set);
  EXPECT_FALSE(zorv::parse_cpu_times("cpu1 20 0\ncpu2 30 0 0 100 0 0 0 0 0 0\n", set, times));  // cut short
}

struct OthersCase {
  int allowed;
  double busy, own;
  int expected;
};

TEST(CpuSetLoad, FreeCpusAreThoseNeitherOthersNorThisProcessKeptBusy) {
  const OthersCase cases[] = {
      {5, 0.1, 0.0, 5},  // an idle set
      {5, 4.0, 4.0, 5},  // busy with this process's own work only
      {5, 4.2, 2.0, 3},  // others keep two CPUs busy
      {5, 5.0, 0.0, 0},  // others fill the set
      {5, 9.0, 0.0, 0},  // never below none
      {5, 1.0, 1.3, 5},  // own time counted in other ticks than the CPUs'
  };
  for (const OthersCase& c : cases)
    EXPECT_EQ(zorv::free_of_others(c.allowed, c.busy, c.own), c.expected)
        << c.allowed << " CPUs, " << c.busy << " busy, " << c.own << " own";
}

// Threads that each do a few pieces of work through the gate: how many were
// inside at once, and how many had to wait.
struct GateRun {
  int most_inside = 0;
  int waits = 0;
  int pieces = 0;
};

GateRun run_through(zorv::JobGate& gate, int threads, int pieces_each) {
  std::atomic<int> inside{0}, most_inside{0}, waits{0}, pieces{0};
  std::vector<std::thread> jobs;
  for (int t = 0; t < threads; ++t)
    jobs.emplace_back([&] {
      for (int p = 0; p < pieces_each; ++p) {
        gate.enter([&] { ++waits; });
        const int now = ++inside;
        for (int seen = most_inside.load(); now > seen && !most_inside.compare_exchange_weak(seen, now);) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++pieces;
        --inside;
        gate.leave();
      }
    });
  for (std::thread& job : jobs) job.join();
  return {most_inside.load(), waits.load(), pieces.load()};
}

TEST(JobGate, LetsInNoMoreThanTheLoadAllows) {
  zorv::JobGate gate([](int) { return 2; });
  const GateRun run = run_through(gate, 6, 4);
  EXPECT_EQ(run.pieces, 24);
  EXPECT_LE(run.most_inside, 2);
  EXPECT_GT(run.waits, 0);
}

TEST(JobGate, AReadingBelowOneStillLetsOneJobWork) {
  zorv::JobGate gate([](int) { return -5; });
  const GateRun run = run_through(gate, 3, 3);
  EXPECT_EQ(run.pieces, 9);
  EXPECT_EQ(run.most_inside, 1);
}

TEST(JobGate, ABusyMomentAtTheStartDoesNotHoldTheBatchSmall) {
  std::atomic<int> readings{0};
  zorv::JobGate gate([&](int) { return ++readings <= 3 ? 1 : 4; });
  const GateRun run = run_through(gate, 4, 10);
  EXPECT_EQ(run.pieces, 40);
  EXPECT_GT(run.most_inside, 1);
}

// Between two maps a job keeps its place while the load allows it, and
// gives it up when a later reading allows fewer jobs than are working.
TEST(JobGate, AJobGoesOnWhileTheLoadAllowsIt) {
  int limit = 3;
  zorv::JobGate gate([&](int) { return limit; });
  gate.enter({});
  gate.enter({});
  gate.enter({});
  EXPECT_TRUE(gate.go_on());
  limit = 1;                   // three working, the reading allows one:
  EXPECT_FALSE(gate.go_on());  // one leaves,
  EXPECT_TRUE(gate.go_on());   // and the two left go on, one CPU short
  gate.leave();
  gate.leave();
}

TEST(JobGate, WithoutAReadingEveryJobWorks) {
  zorv::JobGate gate;
  const GateRun run = run_through(gate, 4, 2);
  EXPECT_EQ(run.pieces, 8);
  EXPECT_EQ(run.waits, 0);
}

}  // namespace
