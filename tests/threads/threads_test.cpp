#include <gtest/gtest.h>
#include <omp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "threads/executable_threads.h"
#include "threads/thread_count.h"
#include "threads/worker_threads.h"

namespace {

struct CountCase {
  int allowed, online, others;
  const char* omp_num_threads;
  int expected;
};

const std::vector<CountCase> count_cases = {
    {15, 15, 0, nullptr, 6},      // quiet machine: no more than a map's run uses well
    {15, 15, 2, nullptr, 6},
    {15, 15, 10, nullptr, 5},     // busy cores left to their owners
    {6, 6, 0, nullptr, 6},
    {4, 4, 0, nullptr, 4},
    {15, 15, 14, nullptr, 1},     // all others busy: the calling thread alone
    {15, 15, 90, nullptr, 1},     // never below one
    {2, 15, 3, nullptr, 2},       // held to two CPUs: only a share of the load is ours to avoid
    {2, 15, 8, nullptr, 1},
    {1, 15, 0, nullptr, 1},
    {15, 15, 0, "4", 4},          // the user's count wins, load or not
    {15, 15, 14, "6", 6},
    {15, 15, 0, "3,2", 3},        // a nested list: this level's entry
    {15, 15, 0, "20", 20},        // more than the cores: the user's to choose
    {15, 15, 9, "0", 6},          // not a count: the automatic rule
    {15, 15, 9, "x", 6},
    {15, 15, 9, "", 6},
    {0, 0, -1, nullptr, 1},       // unreadable figures still give a count
};

TEST(ThreadCount, FollowsTheFreeCpusUnlessTheUserSaidHowMany) {
  for (const CountCase& c : count_cases) {
    SCOPED_TRACE(std::to_string(c.allowed) + " allowed, " + std::to_string(c.others) + " others, OMP_NUM_THREADS " +
                 (c.omp_num_threads ? c.omp_num_threads : "unset"));
    EXPECT_EQ(zorv::thread_count_for(c.allowed, c.online, c.others, c.omp_num_threads), c.expected);
  }
}

TEST(ThreadCount, AutomaticCountStaysWithinTheAllowedCpus) {
  unsetenv("OMP_NUM_THREADS");
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const int count = zorv::automatic_thread_count();
  EXPECT_GE(count, 1);
  EXPECT_LE(count, CPU_COUNT(&allowed));
}

// Each loop thread's CPUs after placing `count` workers; every thread is set
// back to the process's CPUs afterwards, so the tests do not depend on their order.
std::vector<cpu_set_t> masks_after_placing(int count) {
  zorv::place_worker_threads(count);
  std::vector<cpu_set_t> masks(static_cast<size_t>(count));
  cpu_set_t process;
  sched_getaffinity(0, sizeof process, &process);
  const zorv::WorkerThreads team(count);
  // One index per thread, as the blocks are split.
  zorv::for_each_index(team.count(), [&](int) {
    pthread_getaffinity_np(pthread_self(), sizeof(cpu_set_t), &masks[static_cast<size_t>(zorv::loop_thread_index())]);
  });
  zorv::for_each_index(team.count(), [&](int) { pthread_setaffinity_np(pthread_self(), sizeof process, &process); });
  for (int thread = team.count(); thread < count; ++thread) masks[static_cast<size_t>(thread)] = process;
  return masks;
}

class Placement : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sched_getaffinity(0, sizeof process_, &process_), 0);
    if (CPU_COUNT(&process_) < 2) GTEST_SKIP() << "one CPU: nothing to place";
    for (const char* name : {"OMP_NUM_THREADS", "OMP_PROC_BIND", "OMP_PLACES", "GOMP_CPU_AFFINITY"}) unsetenv(name);
  }
  void TearDown() override {
    for (const char* name : {"OMP_NUM_THREADS", "OMP_PROC_BIND", "OMP_PLACES", "GOMP_CPU_AFFINITY"}) unsetenv(name);
  }
  cpu_set_t process_;
};

TEST_F(Placement, WorkersNeverShareABoundCpuAndTheCallerStaysFree) {
  const int count = CPU_COUNT(&process_);
  const std::vector<cpu_set_t> masks = masks_after_placing(count);
  EXPECT_EQ(omp_get_max_threads(), count);
  EXPECT_TRUE(CPU_EQUAL(&masks[0], &process_)) << "the calling thread was bound";
  std::set<int> bound;
  for (size_t thread = 1; thread < masks.size(); ++thread) {
    if (CPU_EQUAL(&masks[thread], &process_)) continue;  // left free to move
    ASSERT_EQ(CPU_COUNT(&masks[thread]), 1) << "thread " << thread;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &masks[thread])) {
        EXPECT_TRUE(CPU_ISSET(cpu, &process_)) << "cpu " << cpu;
        EXPECT_TRUE(bound.insert(cpu).second) << "cpu " << cpu << " bound twice";
      }
  }
}

TEST_F(Placement, BindsNothingWhereTheUserSaysHowToPlaceThreads) {
  for (const char* name : {"OMP_NUM_THREADS", "OMP_PROC_BIND", "OMP_PLACES", "GOMP_CPU_AFFINITY"}) {
    SCOPED_TRACE(name);
    setenv(name, "2", 1);
    for (const cpu_set_t& mask : masks_after_placing(3)) EXPECT_TRUE(CPU_EQUAL(&mask, &process_));
    unsetenv(name);
  }
}

TEST_F(Placement, OneThreadBindsNothing) {
  const std::vector<cpu_set_t> masks = masks_after_placing(1);
  EXPECT_TRUE(CPU_EQUAL(&masks[0], &process_));
  EXPECT_EQ(omp_get_max_threads(), 1);
}

// The distinct threads that ran a loop's 64 indices.
int threads_in_a_loop() {
  std::mutex lock;
  std::set<std::thread::id> threads;
  zorv::for_each_index(64, [&](int) {
    const std::lock_guard hold(lock);
    threads.insert(std::this_thread::get_id());
  });
  return static_cast<int>(threads.size());
}

// The threads a loop runs on under a guard: never more than the guard's share
// or the caller's own OpenMP count, an inner guard keeping to the outer one's
// share, and the caller's count back afterwards.
TEST(WorkerThreads, KeepToTheShareAndTheCallersCount) {
  const int before = omp_get_max_threads();
  omp_set_num_threads(3);
  {
    const zorv::WorkerThreads threads(8);
    ASSERT_TRUE(threads);
    EXPECT_LE(threads.count(), 3);
    EXPECT_EQ(threads_in_a_loop(), threads.count());
  }
  EXPECT_EQ(omp_get_max_threads(), 3);
  {
    const zorv::WorkerThreads job(1);
    const zorv::WorkerThreads inner(0);
    EXPECT_EQ(inner.count(), 1);
    EXPECT_EQ(threads_in_a_loop(), 1);
  }
  EXPECT_EQ(omp_get_max_threads(), 3);
  omp_set_num_threads(before);
}

// A share another thread changes while the guard holds: each loop starts with
// the share of its moment, within the caller's count; a nested guard keeps to
// its own start.
TEST(WorkerThreads, FollowAChangingShareFromLoopToLoop) {
  const int before = omp_get_max_threads();
  omp_set_num_threads(3);
  {
    std::atomic<int> share{1};
    const zorv::WorkerThreads threads(share);
    ASSERT_TRUE(threads);
    EXPECT_EQ(threads_in_a_loop(), 1);
    share = 2;
    EXPECT_EQ(threads_in_a_loop(), 2);
    {
      const zorv::WorkerThreads inner(0);
      share = 3;
      EXPECT_EQ(threads_in_a_loop(), inner.count());
      EXPECT_LE(inner.count(), 2);
    }
    EXPECT_EQ(threads_in_a_loop(), 3);
    share = 8;  // beyond the caller's count
    EXPECT_EQ(threads_in_a_loop(), 3);
    share = 1;
    EXPECT_EQ(threads_in_a_loop(), 1);
  }
  EXPECT_EQ(threads_in_a_loop(), 1);  // outside every guard
  omp_set_num_threads(before);
}

TEST(WorkerThreads, EveryIndexRunsOnce) {
  const zorv::WorkerThreads threads(4);
  std::vector<std::atomic<int>> runs(1000);
  zorv::for_each_index(1000, [&](int i) { ++runs[size_t(i)]; });
  for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << i;
}

TEST(WorkerThreads, ABalancedLoopRunsEveryIndexOnce) {
  const zorv::WorkerThreads threads(4);
  for (const auto& [end, chunk] : {std::pair{1000, 4}, {7, 3}, {5, 10}, {0, 4}, {64, 1}}) {
    SCOPED_TRACE(std::to_string(end) + " indices, chunks of " + std::to_string(chunk));
    std::vector<std::atomic<int>> runs(static_cast<size_t>(end));
    zorv::for_each_index_balanced(end, chunk, [&](int i) { ++runs[size_t(i)]; });
    for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << i;
  }
}

// Short balanced loops end as soon as every chunk is done, calling back the
// workers that were woken but have not started; one called back this way
// must neither run a later loop's indices twice nor miss them, and static
// loops in between still need every worker.
TEST(WorkerThreads, ManyShortLoopsInARowRunEveryIndexOnce) {
  const zorv::WorkerThreads threads(4);
  std::vector<std::atomic<int>> runs(6);
  for (int loop = 0; loop < 3000; ++loop) {
    for (auto& run : runs) run.store(0, std::memory_order_relaxed);
    const int end = 1 + loop % 6;
    if (loop % 5 == 4)
      zorv::for_each_index(end, [&](int i) { ++runs[size_t(i)]; });
    else
      zorv::for_each_index_balanced(end, 1, [&](int i) { ++runs[size_t(i)]; });
    for (int i = 0; i < 6; ++i) ASSERT_EQ(runs[size_t(i)].load(), i < end ? 1 : 0) << "loop " << loop << ", " << i;
  }
}

TEST(WorkerThreads, AnExceptionFromABlockReachesTheCallerAfterTheOthersRan) {
  const zorv::WorkerThreads threads(4);
  std::vector<std::atomic<int>> runs(400);
  EXPECT_THROW(zorv::for_each_index(400,
                                    [&](int i) {
                                      ++runs[size_t(i)];
                                      if (i == 399) throw std::bad_alloc();
                                    }),
               std::bad_alloc);
  for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << i;
  // The team is whole afterwards.
  std::atomic<int> sum{0};
  zorv::for_each_index(100, [&](int i) { sum += i; });
  EXPECT_EQ(sum.load(), 4950);
}

TEST(WorkerThreads, ALoopInsideALoopsBodyRunsOnTheBodysThread) {
  const zorv::WorkerThreads threads(4);
  std::atomic<int> elsewhere{0};
  zorv::for_each_index(8, [&](int) {
    const std::thread::id here = std::this_thread::get_id();
    const zorv::WorkerThreads inner(4);
    EXPECT_EQ(inner.count(), 1);
    zorv::for_each_index(16, [&](int) { elsewhere += std::this_thread::get_id() != here; });
  });
  EXPECT_EQ(elsewhere.load(), 0);
}

// A child made by fork() has none of its parent's workers: its loops run on
// what it has instead of waiting for threads that are not there.
TEST(WorkerThreads, AForkedChildRunsItsLoops) {
  {
    const zorv::WorkerThreads threads(4);
    zorv::for_each_index(64, [](int) {});
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(20);
    const zorv::WorkerThreads threads(4);
    std::atomic<int> runs{0};
    zorv::for_each_index(64, [&](int) { ++runs; });
    _exit(runs.load() == 64 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
