// Running one piece of work per seed of a list on several threads at once,
// with progress on standard error and a clean stop on Ctrl-C. The commands
// that make many maps (generate, survey, sheet) share it. It lives beside the
// tool, not in the library: it starts threads, prints and handles signals,
// which the library leaves to its callers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "zorv/seeds.hpp"

namespace zorv {

// The jobs a batch runs at once unless told otherwise: the CPUs this process
// may use that other work leaves free (as the generator counts its threads).
// A batch without a job count asks again before each piece of work, adding
// back its own running jobs, so it grows and shrinks with the machine's load.
int default_job_count();

// How many jobs may run when free_cpus CPUs are left over by other work and
// this batch already runs `running` jobs (which those CPUs do not include):
// between 1 and most. free_cpus below 0 (more tasks than CPUs) takes jobs away.
int jobs_allowed(int free_cpus, int running, int most);

// The threads each job may use in every parallel region of a piece of work:
// the CPUs free for the batch split evenly between its jobs, at least 1.
int thread_share(int free_cpus, int jobs);

// The calling job's share for its current piece of work, which run_batch also
// makes the job thread's OpenMP thread count; outside a batch, 0 (automatic).
// Workers pass it on as Options::threads.
int job_thread_share();

// Makes SIGINT and SIGTERM ask running batches to stop: no new seed is
// started, the running ones finish. A second signal goes to the handler that
// was installed before (it removes a temporary file being written and dies).
void stop_batches_on_interrupt();
bool batch_stop_requested();
// For tests and for a second batch in the same process.
void reset_batch_stop();

// What one seed's work gave: an error (empty when it went well), text for the
// batch's ordered output, and whether nothing had to be done.
struct SeedOutcome {
  std::string error;
  std::string output;
  bool skipped = false;
};

// Works on one seed at a time; each job thread has its own, made by the
// batch's worker factory, so it may keep buffers between seeds. index is the
// piece of work's place in the output's order.
using SeedWorker = std::function<SeedOutcome(std::uint64_t index, std::int32_t seed)>;

struct BatchSettings {
  std::string command;    // for messages: "zorvtool COMMAND: ..."
  const char* unit = "maps";  // what the progress counts
  int jobs = 0;           // 0: default_job_count()
  bool quiet = false;     // no progress (errors are still reported)
  std::FILE* output = nullptr;  // where the outputs go, in the list's order
  // Pieces of work per seed, one after another in the output (survey's sweeps):
  // index i works on seed i / runs_per_seed. At least 1.
  std::uint64_t runs_per_seed = 1;
};

struct BatchSummary {
  std::uint64_t total = 0;
  std::uint64_t done = 0;  // successes, skipped ones included
  std::uint64_t skipped = 0;
  std::uint64_t failed = 0;
  bool stopped = false;    // interrupted before every seed was started
  bool output_failed = false;
  bool ok() const { return failed == 0 && !stopped && !output_failed; }
};

// Runs the worker on every seed (runs_per_seed times), in parallel, reporting each failure as
// "zorvtool: seed S: error" on standard error as it happens.
// make_worker may throw std::bad_alloc; a job that cannot get its worker
// leaves its seeds to the others.
BatchSummary run_batch(const SeedList& seeds, const BatchSettings& settings,
                       const std::function<SeedWorker()>& make_worker);

// The closing message of an interrupted or failed batch, or "" when it went well.
std::string batch_summary_text(const BatchSummary& summary, const char* unit);

}  // namespace zorv
