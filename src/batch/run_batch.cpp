#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "batch/batch.h"
#include "batch/progress.h"

namespace zorv {

namespace {

// What the job threads share: the next seed to start, and (under the lock)
// the counts, the progress and the outputs waiting for their turn.
class BatchState {
 public:
  BatchState(const SeedList& seeds, const BatchSettings& settings)
      : seeds_(seeds), settings_(settings), total_(seeds.size() * settings.runs_per_seed),
        progress_(settings.command, settings.unit, total_, Progress::style_for_standard_error(settings.quiet)) {
    summary_.total = total_;
    if (settings.outputs_unit) progress_.set_note(std::string("0 ") + settings.outputs_unit);
  }

  // The next piece of work's position, or false when all are handed out or a stop was asked for.
  bool next(std::uint64_t& index) {
    if (batch_stop_requested() || limit_reached_.load()) return false;
    index = next_.fetch_add(1);
    return index < total_;
  }

  std::int32_t seed(std::uint64_t index) const { return seeds_.at(index / settings_.runs_per_seed); }

  void record(std::uint64_t index, const SeedOutcome& outcome) {
    const std::lock_guard lock(mutex_);
    if (outcome.error.empty()) {
      ++summary_.done;
      summary_.skipped += outcome.skipped;
    } else {
      ++summary_.failed;
      progress_.message("zorvtool: seed " + std::to_string(seed(index)) + ": " + outcome.error);
    }
    pending_[index] = outcome.output;
    write_ready_outputs();
    progress_.advance();
  }

  void job_failed(const std::string& error) {
    const std::lock_guard lock(mutex_);
    if (job_error_.empty()) {
      job_error_ = error;
      progress_.message("zorvtool: a job could not start: " + error);
    }
  }

  BatchSummary finish() {
    summary_.limit_reached = limit_reached_.load();
    summary_.stopped = !summary_.limit_reached && batch_stop_requested() && summary_.done + summary_.failed < summary_.total;
    // Seeds no job could take count as failed, unless the limit left them.
    if (!summary_.stopped && !summary_.limit_reached) summary_.failed = summary_.total - summary_.done;
    progress_.finish();
    if (settings_.output && std::fflush(settings_.output) != 0) summary_.output_failed = true;
    return summary_;
  }

 private:
  // Outputs go out in the list's order; a failed seed's empty output counts too.
  void write_ready_outputs() {
    for (auto it = pending_.begin(); it != pending_.end() && it->first == written_; it = pending_.erase(it)) {
      ++written_;
      if (it->second.empty() || limit_reached_.load()) continue;
      ++summary_.outputs;
      if (settings_.outputs_unit) progress_.set_note(std::to_string(summary_.outputs) + " " + settings_.outputs_unit);
      if (settings_.output_limit && summary_.outputs >= settings_.output_limit) limit_reached_.store(true);
      if (!settings_.output) continue;
      if (std::fwrite(it->second.data(), 1, it->second.size(), settings_.output) != it->second.size())
        summary_.output_failed = true;
      // Each output as soon as its turn comes, for a reader waiting on a pipe.
      if (settings_.output_limit || settings_.outputs_unit) std::fflush(settings_.output);
    }
  }

  const SeedList& seeds_;
  const BatchSettings& settings_;
  const std::uint64_t total_;
  std::atomic<std::uint64_t> next_{0};
  std::atomic<bool> limit_reached_{false};
  std::mutex mutex_;
  Progress progress_;
  BatchSummary summary_;
  std::map<std::uint64_t, std::string> pending_;
  std::uint64_t written_ = 0;
  std::string job_error_;
};

void run_job(BatchState& state, const std::function<SeedWorker()>& make_worker) {
  SeedWorker worker;
  try {
    worker = make_worker();
  } catch (const std::bad_alloc&) {
    state.job_failed("out of memory");
    return;
  }
  std::uint64_t index = 0;
  while (state.next(index)) {
    SeedOutcome outcome;
    try {
      outcome = worker(index, state.seed(index));
    } catch (const std::bad_alloc&) {
      outcome.error = "out of memory";
    }
    state.record(index, outcome);
  }
}

}  // namespace

BatchSummary run_batch(const SeedList& seeds, const BatchSettings& settings,
                       const std::function<SeedWorker()>& make_worker) {
  BatchState state(seeds, settings);
  const std::uint64_t wanted = settings.jobs > 0 ? settings.jobs : default_job_count();
  const int jobs =
      static_cast<int>(std::max<std::uint64_t>(1, std::min(wanted, seeds.size() * settings.runs_per_seed)));
  std::vector<std::thread> threads;
  for (int job = 1; job < jobs; ++job) {
    try {
      threads.emplace_back(run_job, std::ref(state), std::cref(make_worker));
    } catch (const std::system_error&) {
      break;  // fewer jobs than asked for: the ones running take every seed
    }
  }
  run_job(state, make_worker);  // the calling thread is a job as well
  for (std::thread& thread : threads) thread.join();
  return state.finish();
}

std::string batch_summary_text(const BatchSummary& summary, const char* unit) {
  const std::string made = std::to_string(summary.done) + " of " + std::to_string(summary.total) + " " + unit;
  if (summary.stopped) return "interrupted: " + made + " done";
  if (summary.failed) return std::to_string(summary.failed) + " failed, " + made + " done";
  if (summary.output_failed) return "cannot write the output";
  return "";
}

}  // namespace zorv
