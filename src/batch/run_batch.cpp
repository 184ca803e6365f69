#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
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
  }

  // The next piece of work's position, or false when all are handed out or a stop was asked for.
  bool next(std::uint64_t& index) {
    if (batch_stop_requested() || output_reader_gone_) return false;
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
    summary_.stopped = batch_stop_requested() && summary_.done + summary_.failed < summary_.total;
    if (!summary_.stopped && !output_reader_gone_)
      summary_.failed = summary_.total - summary_.done;  // seeds no job could take
    // A closing message tells how the batch ended instead of a last progress line.
    progress_.finish(summary_.failed == 0 && !summary_.stopped && summary_.skipped == 0);
    errno = 0;
    if (settings_.output && std::fflush(settings_.output) != 0) output_failed(errno);
    return summary_;
  }

 private:
  // Outputs go out in the list's order; a failed seed's empty output counts too.
  void write_ready_outputs() {
    for (auto it = pending_.begin(); it != pending_.end() && it->first == written_; it = pending_.erase(it)) {
      ++written_;
      if (!settings_.output || it->second.empty()) continue;
      errno = 0;
      if (std::fwrite(it->second.data(), 1, it->second.size(), settings_.output) != it->second.size())
        output_failed(errno);
    }
  }

  // Once the output's reader has gone (EPIPE) no more work is started.
  void output_failed(int error) {
    summary_.output_failed = true;
    if (summary_.output_error == 0) summary_.output_error = error ? error : EIO;
    if (error == EPIPE) output_reader_gone_ = true;
  }

  const SeedList& seeds_;
  const BatchSettings& settings_;
  const std::uint64_t total_;
  std::atomic<std::uint64_t> next_{0};
  std::atomic<bool> output_reader_gone_{false};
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

std::string batch_summary_text(const BatchSummary& summary, const char* unit, const char* verb) {
  const std::uint64_t made = summary.done - summary.skipped;
  const std::string skipped = std::to_string(summary.skipped) + " skipped";
  std::string text = std::to_string(made) + " of " + std::to_string(summary.total) + " " + unit + " " + verb;
  if (summary.stopped) text = "interrupted: " + text;
  else if (summary.failed) text += ", " + std::to_string(summary.failed) + " failed";
  else if (summary.output_failed) return "cannot write the output: " + std::string(std::strerror(summary.output_error));
  else if (summary.skipped) return skipped + ", " + std::to_string(made) + " " + verb;
  else return "";
  if (summary.skipped) text += ", " + skipped;
  return text;
}

}  // namespace zorv
