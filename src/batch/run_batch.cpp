#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <thread>
#include <vector>
#if defined(__GLIBC__)  // known once a C library header is in
#include <malloc.h>
#endif

#include "batch/batch.h"
#include "batch/progress.h"
#include "threads/threads.h"

namespace zorv {

namespace {

thread_local int current_thread_share = 0;

// Lets at most the allowed number of jobs work at once: a fixed count, or one
// read again from the machine's load whenever a job is about to start a
// piece of work. Jobs over the count sleep until one finishes or the load
// changes. The load is an instant's reading: a job beyond those that worked
// a moment ago starts only once per GROWTH_STEP, so that one low reading lets
// in one job, not every one that waits, and the next reading counts it.
class JobGate {
 public:
  JobGate(int fixed_jobs, int fixed_share, int most)
      : fixed_jobs_(fixed_jobs), fixed_share_(fixed_share), most_(std::max(1, most)) {}

  // Waits for a place; returns the threads the job may use for this piece.
  // before_waiting runs once, unlocked, if the job has to wait.
  template <typename BeforeWaiting>
  int enter(BeforeWaiting before_waiting) {
    std::unique_lock lock(mutex_);
    bool waited = false;
    for (;;) {
      int allowed = fixed_jobs_, share = fixed_share_;
      if (!fixed_jobs_) {
        // The batch's own running jobs are among the tasks the load counts;
        // on a crowded machine the free count goes below 0 and the batch shrinks.
        const int for_batch = free_cpu_count() + running_;
        allowed = jobs_allowed(for_batch - running_, running_, most_);
        share = thread_share(for_batch, allowed);
      }
      settled_ = std::min(settled_, allowed);
      const auto now = std::chrono::steady_clock::now();
      const bool grows = !fixed_jobs_ && running_ + 1 > settled_;
      if (running_ < allowed && (!grows || now - last_growth_ >= GROWTH_STEP)) {
        if (grows) {
          settled_ = running_ + 1;
          last_growth_ = now;
        }
        ++running_;
        return share;
      }
      if (!waited) {
        waited = true;
        lock.unlock();
        before_waiting();
        lock.lock();
        continue;
      }
      changed_.wait_for(lock, grows && running_ < allowed ? GROWTH_STEP : std::chrono::milliseconds(20));
    }
  }

  void leave() {
    {
      const std::lock_guard lock(mutex_);
      --running_;
    }
    changed_.notify_one();
  }

 private:
  static constexpr std::chrono::milliseconds GROWTH_STEP{2};
  const int fixed_jobs_;  // 0: follow the load
  const int fixed_share_;
  const int most_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int running_ = 0;
  int settled_ = 0;  // jobs that may start again at once
  std::chrono::steady_clock::time_point last_growth_{};
};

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
    if (batch_stop_requested()) return false;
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
    if (!summary_.stopped) summary_.failed = summary_.total - summary_.done;  // seeds no job could take
    progress_.finish();
    if (settings_.output && std::fflush(settings_.output) != 0) summary_.output_failed = true;
    return summary_;
  }

 private:
  // Outputs go out in the list's order; a failed seed's empty output counts too.
  void write_ready_outputs() {
    for (auto it = pending_.begin(); it != pending_.end() && it->first == written_; it = pending_.erase(it)) {
      ++written_;
      if (!settings_.output || it->second.empty()) continue;
      if (std::fwrite(it->second.data(), 1, it->second.size(), settings_.output) != it->second.size())
        summary_.output_failed = true;
    }
  }

  const SeedList& seeds_;
  const BatchSettings& settings_;
  const std::uint64_t total_;
  std::atomic<std::uint64_t> next_{0};
  std::mutex mutex_;
  Progress progress_;
  BatchSummary summary_;
  std::map<std::uint64_t, std::string> pending_;
  std::uint64_t written_ = 0;
  std::string job_error_;
};

// Gives the memory that this thread's frees left in the allocator back to the
// system, so that a job that sleeps holds none.
void release_free_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// A job makes its worker (and so its buffers) only once it is let in, and
// drops it when it has to wait: only the jobs working hold a map.
void run_job(BatchState& state, JobGate& gate, const std::function<SeedWorker()>& make_worker) {
  SeedWorker worker;
  std::uint64_t index = 0;
  for (;;) {
    const int share = gate.enter([&] {
      if (!worker) return;
      worker = nullptr;
      release_free_memory();
    });
    if (!state.next(index)) {
      gate.leave();
      return;
    }
    current_thread_share = share;
    omp_set_num_threads(share);
    SeedOutcome outcome;
    try {
      if (!worker) worker = make_worker();
      outcome = worker(index, state.seed(index));
    } catch (const std::bad_alloc&) {
      outcome.error = "out of memory";
    }
    state.record(index, outcome);
    gate.leave();
  }
}

}  // namespace

BatchSummary run_batch(const SeedList& seeds, const BatchSettings& settings,
                       const std::function<SeedWorker()>& make_worker) {
  BatchState state(seeds, settings);
  // OMP_NUM_THREADS fixes the job count as it fixes the generator's threads.
  const bool follow_load = settings.jobs <= 0 && !std::getenv("OMP_NUM_THREADS");
  const std::uint64_t wanted =
      settings.jobs > 0 ? settings.jobs : follow_load ? allowed_cpu_count() : default_job_count();
  const int jobs =
      static_cast<int>(std::max<std::uint64_t>(1, std::min(wanted, seeds.size() * settings.runs_per_seed)));
  JobGate gate(follow_load ? 0 : jobs, thread_share(std::max(1, free_cpu_count()), jobs), jobs);
  std::vector<std::thread> threads;
  for (int job = 1; job < jobs; ++job) {
    try {
      threads.emplace_back(run_job, std::ref(state), std::ref(gate), std::cref(make_worker));
    } catch (const std::system_error&) {
      break;  // fewer jobs than asked for: the ones running take every seed
    }
  }
  run_job(state, gate, make_worker);  // the calling thread is a job as well
  for (std::thread& thread : threads) thread.join();
  return state.finish();
}

int jobs_allowed(int free_cpus, int running, int most) {
  return std::clamp(free_cpus + std::max(0, running), 1, std::max(1, most));
}

int thread_share(int free_cpus, int jobs) { return std::max(1, free_cpus / std::max(1, jobs)); }

int job_thread_share() { return current_thread_share; }

std::string batch_summary_text(const BatchSummary& summary, const char* unit) {
  const std::string made = std::to_string(summary.done) + " of " + std::to_string(summary.total) + " " + unit;
  if (summary.stopped) return "interrupted: " + made + " done";
  if (summary.failed) return std::to_string(summary.failed) + " failed, " + made + " done";
  if (summary.output_failed) return "cannot write the output";
  return "";
}

}  // namespace zorv
