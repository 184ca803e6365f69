// Running one piece of work per seed of a list on several threads at once,
// with progress on standard error and a clean stop on Ctrl-C. The commands
// that make many maps (generate, survey, sheet) share it. It lives beside the
// tool, not in the library: it starts threads, prints and handles signals,
// which the library leaves to its callers.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "interrupt/interrupts.h"
#include "zorv/seeds.hpp"

namespace zorv {

class Progress;

// A batch told no job count starts a job thread per CPU this process may use
// and lets as many work at once as the load leaves CPUs free, read again
// before each piece of work; OMP_NUM_THREADS, when it holds a count, fixes the
// count instead (as it fixes the generator's threads), at most MOST_BATCH_JOBS.
struct DefaultJobs {
  int threads;
  bool follow_load;
};
DefaultJobs default_jobs();

// The most jobs a batch runs at once (--jobs), each writing one file at a time.
inline constexpr int MOST_BATCH_JOBS = 1024;

// What one seed's work gave: an error (empty when it went well), text for the
// batch's ordered output, and whether nothing had to be done.
struct SeedOutcome {
  std::string error;
  std::string output;
  bool skipped = false;
  // The job ran out of memory: it leaves the batch and the seed goes to the
  // jobs that remain (the error counts only when no other job is left).
  bool out_of_memory = false;
};

// Works on one seed at a time; each job thread has its own, made by the
// batch's worker factory, so it may keep buffers between seeds. index is the
// piece of work's place in the output's order.
using SeedWorker = std::function<SeedOutcome(std::uint64_t index, std::int32_t seed)>;

struct BatchSettings {
  std::string command;    // for messages: "zorvtool COMMAND: ..."
  const char* unit = "maps";  // what the progress counts
  int jobs = 0;           // 0: default_jobs()
  bool quiet = false;     // no progress (errors are still reported)
  std::FILE* output = nullptr;  // where the outputs go, in the list's order
  // Pieces of work per seed, one after another in the output (survey's sweeps):
  // index i works on seed i / runs_per_seed. At least 1.
  std::uint64_t runs_per_seed = 1;
  // Stop once this many non-empty outputs are written (find --limit): no new
  // piece of work starts and later outputs are dropped. 0: no limit.
  std::uint64_t output_limit = 0;
  // When set, the progress also counts the non-empty outputs under this name ("matches").
  const char* outputs_unit = nullptr;
  // A job left without work lends its CPU to the pieces still running, the
  // one with the fewest threads first, for workers whose pieces run on
  // piece_threads() threads (at most MOST_USEFUL_THREADS each): the last maps
  // of a list then use the CPUs that finished jobs leave idle, and a list
  // shorter than the jobs asked for shares out the places no job needs (read
  // from the load once, at the start, without --jobs). The threads of all
  // pieces never outnumber the jobs asked for.
  bool lend_idle_jobs = false;
  // When set, the batch counts its pieces and reports its failures on this
  // progress instead of its own, and leaves finishing it to the caller: one
  // progress for a run made of several batches (atlas add's transactions).
  Progress* progress = nullptr;
};

// The threads the piece a worker works on may use now: 1, raised while the
// piece runs as jobs with nothing left to do lend their CPUs to it (for
// WorkerThreads, which follows it from loop to loop). 1 outside a batch.
const std::atomic<int>& piece_threads();

struct BatchSummary {
  std::uint64_t total = 0;
  std::uint64_t done = 0;  // successes, skipped ones included
  std::uint64_t skipped = 0;
  std::uint64_t failed = 0;
  std::uint64_t outputs = 0;  // non-empty outputs written
  bool stopped = false;    // interrupted before every seed was started
  bool limit_reached = false;  // output_limit outputs were written; the rest was not started
  bool output_failed = false;
  int output_error = 0;    // errno of the output's first failed write (EPIPE: its reader has gone)
  bool ok() const { return failed == 0 && !stopped && !output_failed; }
};

// Runs the worker on every seed (runs_per_seed times), in parallel, reporting each failure as
// "zorvtool: seed S: error" on standard error as it happens.
// make_worker may throw std::bad_alloc; a job that cannot get its worker, or
// whose seed runs out of memory (std::bad_alloc or out_of_memory), leaves its
// seeds to the others, and the batch warns how many jobs kept running.
BatchSummary run_batch(const SeedList& seeds, const BatchSettings& settings,
                       const std::function<SeedWorker()>& make_worker);

// The closing message of an interrupted or failed batch, or of one that
// skipped some of its work ("0 of 1 maps made, 1 failed", "16 skipped, 0
// made"); "" when it did all it was asked. verb says what was done to a unit.
std::string batch_summary_text(const BatchSummary& summary, const char* unit, const char* verb = "done");

}  // namespace zorv
