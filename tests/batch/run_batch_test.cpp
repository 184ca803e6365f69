// Jobs that run out of work lend their CPUs to the pieces still running.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <map>
#include <mutex>
#include <thread>

#include "batch/batch.h"
#include "threads/thread_count.h"

namespace {

using namespace std::chrono_literals;

// A batch of short pieces and one long last one, which waits (up to a
// moment) until it has `wanted` threads; meanwhile every piece records the
// threads it holds, and the most all pieces held at once is kept.
struct LendingRun {
  int first_piece_threads = 0;  // at its start
  int last_piece_threads = 0;
  int most_threads_at_once = 0;
  bool ok = false;
};

LendingRun run_lending_batch(int jobs, int pieces, bool lend, int wanted) {
  zorv::SeedList seeds;
  seeds.add({1, pieces});
  zorv::BatchSettings settings;
  settings.command = "test";
  settings.jobs = jobs;
  settings.quiet = true;
  settings.lend_idle_jobs = lend;
  std::mutex lock;
  std::map<std::uint64_t, int> holding;  // running piece: the threads it holds
  LendingRun run;
  const auto note = [&](std::uint64_t index, int threads) {
    const std::lock_guard hold(lock);
    if (threads)
      holding[index] = threads;
    else
      holding.erase(index);
    int sum = 0;
    for (const auto& [piece, held] : holding) sum += held;
    run.most_threads_at_once = std::max(run.most_threads_at_once, sum);
  };
  const auto make_worker = [&] {
    return [&](std::uint64_t index, std::int32_t) {
      const auto until = std::chrono::steady_clock::now() + (index + 1 == std::uint64_t(pieces) ? 400ms : 20ms);
      int threads = 0;
      if (index == 0) run.first_piece_threads = zorv::piece_threads().load();
      while (std::chrono::steady_clock::now() < until) {
        threads = zorv::piece_threads().load();
        note(index, threads);
        if (index + 1 == std::uint64_t(pieces) && threads >= wanted) break;
        std::this_thread::sleep_for(1ms);
      }
      note(index, 0);
      if (index + 1 == std::uint64_t(pieces)) run.last_piece_threads = threads;
      return zorv::SeedOutcome{};
    };
  };
  run.ok = zorv::run_batch(seeds, settings, make_worker).ok();
  return run;
}

TEST(RunBatch, JobsWithoutWorkLendTheirCpusToTheLastPiece) {
  const LendingRun run = run_lending_batch(4, 5, true, 4);
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.last_piece_threads, 4);
  EXPECT_LE(run.most_threads_at_once, 4);  // never more threads than jobs
}

// Two pieces and six jobs: the four places no job holds go to the pieces,
// and the first piece's go to the last when it ends.
TEST(RunBatch, AListShorterThanTheJobsGivesThePiecesTheSparePlaces) {
  const LendingRun run = run_lending_batch(6, 2, true, 6);
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.first_piece_threads, 3);
  EXPECT_EQ(run.last_piece_threads, 6);
  EXPECT_LE(run.most_threads_at_once, 6);
}

TEST(RunBatch, APieceNeverHoldsMoreThanTheUsefulThreads) {
  const LendingRun run = run_lending_batch(12, 13, true, zorv::MOST_USEFUL_THREADS + 4);
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.last_piece_threads, zorv::MOST_USEFUL_THREADS);
  EXPECT_LE(run.most_threads_at_once, 12);
}

TEST(RunBatch, WithoutLendingEveryPieceHasOneThread) {
  const LendingRun run = run_lending_batch(4, 5, false, 2);
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.last_piece_threads, 1);
  EXPECT_EQ(run.first_piece_threads, 1);
  EXPECT_LE(run.most_threads_at_once, 4);
}

// OMP_NUM_THREADS fixes the job count, within the bounds --jobs has.
TEST(RunBatch, OmpNumThreadsFixesTheJobsUpToTheMost) {
  const struct {
    const char* omp_num_threads;
    int jobs;
    bool follow_load;
  } cases[] = {
      {"3", 3, false},
      {"1024", zorv::MOST_BATCH_JOBS, false},
      {"100000", zorv::MOST_BATCH_JOBS, false},
      {"7,2", 7, false},
  };
  const char* before = std::getenv("OMP_NUM_THREADS");
  const std::string kept = before ? before : "";
  for (const auto& c : cases) {
    setenv("OMP_NUM_THREADS", c.omp_num_threads, 1);
    const zorv::DefaultJobs jobs = zorv::default_jobs();
    EXPECT_EQ(jobs.threads, c.jobs) << c.omp_num_threads;
    EXPECT_EQ(jobs.follow_load, c.follow_load) << c.omp_num_threads;
  }
  if (before)
    setenv("OMP_NUM_THREADS", kept.c_str(), 1);
  else
    unsetenv("OMP_NUM_THREADS");
}

TEST(RunBatch, OutsideABatchAPieceHasOneThread) { EXPECT_EQ(zorv::piece_threads().load(), 1); }

}  // namespace
