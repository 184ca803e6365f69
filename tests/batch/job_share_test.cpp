// How a batch splits the machine between its jobs, and what each job's
// parallel regions get.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "batch/batch.h"

using namespace zorv;

namespace {

struct JobsCase {
  int free_cpus, running, most, allowed;
};

TEST(JobsAllowed, FollowTheFreeCpusAndTheBatchsOwnJobs) {
  const JobsCase cases[] = {
      {15, 0, 15, 15},  // an idle machine: every CPU
      {0, 0, 16, 1},    // all taken by others: still one job
      {2, 0, 16, 2},    // 14 of 16 busy
      {0, 2, 16, 2},    // ... and the batch runs two: it keeps them
      {1, 2, 16, 3},    // a CPU came free: one more
      {10, 6, 8, 8},    // never more than the batch may run
      {-3, 0, 8, 1},    // more tasks than CPUs: one job
      {-3, 5, 8, 2},    // ... and a batch running five shrinks to two
  };
  for (const JobsCase& c : cases)
    EXPECT_EQ(jobs_allowed(c.free_cpus, c.running, c.most), c.allowed) << c.free_cpus << " " << c.running;
}

TEST(ThreadShare, SplitsTheCpusEvenlyAndNeverGivesNone) {
  EXPECT_EQ(thread_share(15, 1), 15);
  EXPECT_EQ(thread_share(15, 2), 7);
  EXPECT_EQ(thread_share(15, 16), 1);
  EXPECT_EQ(thread_share(0, 4), 1);
  EXPECT_EQ(thread_share(-5, 4), 1);
  EXPECT_EQ(thread_share(8, 0), 8);
}

// Every piece of work sees its share both as job_thread_share() and as the
// OpenMP count of its thread, which the encoder's loops use; outside a batch
// the share is 0 (automatic).
TEST(RunBatch, EachJobsRegionsGetItsShare) {
  EXPECT_EQ(job_thread_share(), 0);
  SeedList seeds;
  seeds.add({1, 24});
  for (const int jobs : {1, 3}) {
    BatchSettings settings;
    settings.command = "test";
    settings.jobs = jobs;
    settings.quiet = true;
    std::mutex mutex;
    std::vector<int> shares, team_sizes;
    const BatchSummary summary = run_batch(seeds, settings, [&] {
      return [&](std::uint64_t, std::int32_t) {
        int team = 0;
#pragma omp parallel
        {
#pragma omp single
          team = omp_get_num_threads();
        }
        const std::lock_guard lock(mutex);
        shares.push_back(job_thread_share());
        team_sizes.push_back(team);
        return SeedOutcome{};
      };
    });
    EXPECT_TRUE(summary.ok());
    ASSERT_EQ(shares.size(), 24u);
    const int share = shares[0];
    EXPECT_GE(share, 1);
    for (size_t i = 0; i < shares.size(); ++i) {
      EXPECT_EQ(shares[i], share) << "jobs " << jobs;
      EXPECT_LE(team_sizes[i], share) << "jobs " << jobs;
    }
  }
}

// Without a job count the batch follows the load and still makes every map.
TEST(RunBatch, FollowingTheLoadRunsEveryPieceOnce) {
  SeedList seeds;
  seeds.add({-40, 40});
  BatchSettings settings;
  settings.command = "test";
  settings.quiet = true;
  std::atomic<int> runs{0}, running{0}, most_running{0};
  std::vector<std::atomic<int>> seen(81);
  const BatchSummary summary = run_batch(seeds, settings, [&] {
    return [&](std::uint64_t index, std::int32_t seed) {
      const int now = ++running;
      int before = most_running.load();
      while (now > before && !most_running.compare_exchange_weak(before, now)) {
      }
      ++runs;
      ++seen[seed + 40];
      EXPECT_EQ(static_cast<int>(index) - 40, seed);
      EXPECT_GE(job_thread_share(), 1);
      --running;
      return SeedOutcome{};
    };
  });
  EXPECT_TRUE(summary.ok());
  EXPECT_EQ(runs.load(), 81);
  for (const auto& count : seen) EXPECT_EQ(count.load(), 1);
  EXPECT_GE(most_running.load(), 1);
}

}  // namespace
