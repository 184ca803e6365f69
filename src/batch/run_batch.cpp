#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "batch/batch.h"
#include "batch/job_gate.h"
#include "batch/progress.h"
#include "threads/thread_count.h"

namespace zorv {

namespace {

const std::atomic<int> ONE_THREAD{1};
thread_local const std::atomic<int>* current_piece_threads = &ONE_THREAD;

// The threads of a piece being worked on: its job's own, the spare places
// it was given, and those lent by jobs with no work left.
struct PieceThreads {
  std::atomic<int> threads{1};
  int spare = 0;             // under the batch's lock
  std::uint64_t serial = 0;  // under the batch's lock: tells a piece from a later one at the same address
};

// What the job threads share: the next seed to start, and (under the lock)
// the counts, the progress and the outputs waiting for their turn.
class BatchState {
 public:
  BatchState(const SeedList& seeds, const BatchSettings& settings)
      : seeds_(seeds),
        settings_(settings),
        total_(seeds.size() * settings.runs_per_seed),
        own_progress_(settings.command, settings.unit, total_,
                      settings.progress ? Progress::Style::NONE : Progress::style_for_standard_error(settings.quiet)),
        progress_(settings.progress ? *settings.progress : own_progress_) {
    summary_.total = total_;
    if (settings.outputs_unit) progress_.set_note(std::string("0 ") + settings.outputs_unit);
  }

  // The next piece of work's position, or false when all are handed out or a stop was asked for.
  // A seed given back by a job that ran out of memory comes first; while a
  // leaving job has yet to give its seed back, the last pieces wait for it.
  bool next(std::uint64_t& index) {
    if (batch_stop_requested()) return false;
    std::unique_lock lock(mutex_);
    for (;;) {
      if (output_lost_ || limit_reached_.load()) return false;
      if (!given_back_.empty()) {
        index = given_back_.back();
        given_back_.pop_back();
        return true;
      }
      if (next_ < total_) {
        index = next_++;
        return true;
      }
      if (leaving_ == 0) return false;
      returned_.wait(lock);
    }
  }

  // Jobs are counted before any starts, so that none finishes while others are yet to begin.
  void jobs_asked(int count) {
    jobs_asked_ = count;
    jobs_running_ = count;
    jobs_running_at_end_ = count;
  }

  // A job out of memory on a piece of work leaves if another job remains to
  // take it over; the last one keeps going and the piece fails.
  bool leave_for_lack_of_memory() {
    const std::lock_guard lock(mutex_);
    if (jobs_running_ < 2) return false;
    --jobs_running_;
    --jobs_running_at_end_;
    ++leaving_;
    return true;
  }

  // After the leaving job let go of its memory, so that the next one finds it free.
  void give_back(std::uint64_t index) {
    {
      const std::lock_guard lock(mutex_);
      given_back_.push_back(index);
      --leaving_;
    }
    returned_.notify_all();
  }

  // Waits until no job is leaving; true if one was (its memory is free now).
  bool wait_for_leaving_jobs() {
    std::unique_lock lock(mutex_);
    if (leaving_ == 0) return false;
    returned_.wait(lock, [this] { return leaving_ == 0; });
    return true;
  }

  void job_finished() {
    const std::lock_guard lock(mutex_);
    --jobs_running_;
  }

  // Workers are made one at a time: memory short for all of them goes
  // whole to the first few instead of in parts to every one. Empty, and the
  // job dropped, when there is no memory for one.
  SeedWorker make_worker(const std::function<SeedWorker()>& make) {
    const std::lock_guard lock(making_workers_);
    try {
      return make();
    } catch (const std::bad_alloc&) {
      job_dropped();
      return {};
    }
  }

  // A job that never ran (no thread, or no memory for its worker).
  void job_dropped() {
    const std::lock_guard lock(mutex_);
    --jobs_running_;
    --jobs_running_at_end_;
  }

  std::int32_t seed(std::uint64_t index) const { return seeds_.at(index / settings_.runs_per_seed); }

  // A piece being worked on, to which jobs without work may lend their CPUs;
  // it also takes its part of the batch's spare places.
  void piece_started(PieceThreads& piece) {
    if (!settings_.lend_idle_jobs) return;
    {
      const std::lock_guard lock(mutex_);
      const std::uint64_t unstarted = total_ - std::min(next_, total_) + 1;  // this one included
      piece.spare = static_cast<int>(std::min<std::uint64_t>(MOST_USEFUL_THREADS - 1, spare_places_ / unstarted));
      spare_places_ -= piece.spare;
      piece.threads += piece.spare;
      piece.serial = ++pieces_started_;
      running_.push_back(&piece);
    }
    pieces_changed_.notify_all();
  }

  // The piece's spare places go to the pieces still running.
  void piece_ended(PieceThreads& piece) {
    if (!settings_.lend_idle_jobs) return;
    {
      const std::lock_guard lock(mutex_);
      running_.erase(std::find(running_.begin(), running_.end(), &piece));
      spare_places_ += piece.spare;
      for (PieceThreads* fewest; spare_places_ > 0 && (fewest = fewest_threads()); --spare_places_) {
        ++fewest->threads;
        ++fewest->spare;
      }
    }
    pieces_changed_.notify_all();
  }

  // Places beyond the jobs' own that the batch may use: a list shorter than
  // the CPUs the batch may use gives each piece several threads.
  void add_spare_places(int places) {
    const std::lock_guard lock(mutex_);
    spare_places_ += std::max(0, places);
  }

  // A job with nothing left to do lends its CPU to the running piece with the
  // fewest threads and sleeps until that piece ends, then lends it again,
  // while keep_place() says the load still allows it a place. Returns
  // keep_place()'s last answer: false when the job gave up its place.
  bool lend_while_pieces_run(const std::function<bool()>& keep_place) {
    if (!settings_.lend_idle_jobs) return true;
    for (;;) {
      if (!keep_place()) return false;
      std::unique_lock lock(mutex_);
      PieceThreads* const fewest = fewest_threads();
      if (!fewest) return true;
      ++fewest->threads;
      const std::uint64_t lent_to = fewest->serial;
      pieces_changed_.wait(lock, [&] {
        return std::none_of(running_.begin(), running_.end(),
                            [&](const PieceThreads* p) { return p->serial == lent_to; });
      });
    }
  }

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

  BatchSummary finish() {
    summary_.limit_reached = limit_reached_.load();
    summary_.stopped =
        !summary_.limit_reached && batch_stop_requested() && summary_.done + summary_.failed < summary_.total;
    // Seeds no job could take count as failed, unless the limit or a failed
    // output left them.
    if (!summary_.stopped && !summary_.limit_reached && !output_lost_)
      summary_.failed = summary_.total - summary_.done;
    if (jobs_running_at_end_ < jobs_asked_)
      progress_.message("zorvtool: warning: out of memory: " + std::to_string(jobs_running_at_end_) + " of " +
                        std::to_string(jobs_asked_) + " jobs kept running");
    errno = 0;
    if (settings_.output && std::fflush(settings_.output) != 0) output_failed();
    // A closing message tells how the batch ended instead of a last progress
    // line (which would show a batch cut short by its output as finished).
    if (!settings_.progress)
      progress_.finish(summary_.failed == 0 && !summary_.stopped && summary_.skipped == 0 && !summary_.output_failed);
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
      errno = 0;
      if (std::fwrite(it->second.data(), 1, it->second.size(), settings_.output) != it->second.size()) output_failed();
      // Each output as soon as its turn comes, for a reader waiting on a pipe;
      // the flush is where a reader that has gone shows.
      else if ((settings_.output_limit || settings_.outputs_unit) && std::fflush(settings_.output) != 0)
        output_failed();
    }
  }

  // The first reason is kept: the stream reports later failures without one.
  // Once the output has failed (its reader gone, a full disk) no more work is
  // started: no later row could be written.
  void output_failed() {
    const int error = errno ? errno : EIO;
    if (!summary_.output_failed) summary_.output_error = error;
    summary_.output_failed = true;
    output_lost_ = true;
  }

  const SeedList& seeds_;
  const BatchSettings& settings_;
  const std::uint64_t total_;
  std::uint64_t next_ = 0;
  bool output_lost_ = false;  // under mutex_, as the outputs are written
  std::atomic<bool> limit_reached_{false};
  std::mutex mutex_;
  std::mutex making_workers_;
  Progress own_progress_;
  Progress& progress_;
  BatchSummary summary_;
  std::map<std::uint64_t, std::string> pending_;
  std::uint64_t written_ = 0;
  std::vector<std::uint64_t> given_back_;
  std::condition_variable returned_;
  // Under the lock: the running piece with the fewest threads that can use one more, or null.
  PieceThreads* fewest_threads() const {
    PieceThreads* fewest = nullptr;
    for (PieceThreads* piece : running_)
      if (piece->threads < MOST_USEFUL_THREADS && (!fewest || piece->threads < fewest->threads)) fewest = piece;
    return fewest;
  }

  std::vector<PieceThreads*> running_;  // the pieces being worked on, when jobs lend
  int spare_places_ = 0;                // places no job holds, not given to a piece
  std::uint64_t pieces_started_ = 0;
  std::condition_variable pieces_changed_;
  int leaving_ = 0;
  int jobs_asked_ = 0;
  int jobs_running_ = 0;
  int jobs_running_at_end_ = 0;
};

// A piece of work that ran out of memory, as the batch records it.
SeedOutcome out_of_memory_outcome() {
  SeedOutcome outcome;
  outcome.error = std::make_error_code(std::errc::not_enough_memory).message();
  outcome.out_of_memory = true;
  return outcome;
}

SeedOutcome work_on(const SeedWorker& worker, BatchState& state, std::uint64_t index) {
  PieceThreads piece;
  state.piece_started(piece);
  current_piece_threads = &piece.threads;
  SeedOutcome outcome;
  try {
    outcome = worker(index, state.seed(index));
  } catch (const std::bad_alloc&) {
    outcome = out_of_memory_outcome();
  }
  current_piece_threads = &ONE_THREAD;
  state.piece_ended(piece);
  return outcome;
}

// One piece of work inside the gate; false when the job is done with the
// batch, with out_of_work set when that is because no work is left (rather
// than memory).
bool run_piece(BatchState& state, SeedWorker& worker, const std::function<SeedWorker()>& make_worker,
               bool& out_of_work) {
  if (!worker) worker = state.make_worker(make_worker);
  if (!worker) return false;  // dropped: the others take its seeds
  std::uint64_t index = 0;
  if (!state.next(index)) {
    state.job_finished();
    out_of_work = true;
    return false;
  }
  SeedOutcome outcome = work_on(worker, state, index);
  if (outcome.out_of_memory && state.leave_for_lack_of_memory()) {
    worker = nullptr;  // its memory goes back before another job tries the seed
    state.give_back(index);
    return false;
  }
  // The last job tries once more after the jobs leaving at that moment have
  // let go of their memory.
  if (outcome.out_of_memory && state.wait_for_leaving_jobs()) {
    outcome = work_on(worker, state, index);
  }
  state.record(index, outcome);
  return true;
}

void run_job(BatchState& state, JobGate& gate, const std::function<SeedWorker()>& make_worker) {
  SeedWorker worker;
  const auto drop_worker = [&] { worker = nullptr; };  // a job that waits holds no map
  gate.enter(drop_worker);
  bool out_of_work = false;
  while (run_piece(state, worker, make_worker, out_of_work))
    if (!gate.go_on()) gate.enter(drop_worker);
  drop_worker();
  // A job that left for lack of memory lends nothing: another thread would need more.
  if (!out_of_work || state.lend_while_pieces_run([&gate] { return gate.go_on(); })) gate.leave();
}

}  // namespace

const std::atomic<int>& piece_threads() { return *current_piece_threads; }

BatchSummary run_batch(const SeedList& seeds, const BatchSettings& settings,
                       const std::function<SeedWorker()>& make_worker) {
  BatchState state(seeds, settings);
  const DefaultJobs automatic = default_jobs();
  const bool follows_load = settings.jobs <= 0 && automatic.follow_load;
  JobGate gate = follows_load ? load_following_gate() : JobGate();
  const std::uint64_t wanted = settings.jobs > 0 ? settings.jobs : automatic.threads;
  const int jobs =
      static_cast<int>(std::max<std::uint64_t>(1, std::min(wanted, seeds.size() * settings.runs_per_seed)));
  state.jobs_asked(jobs);
  // Read once: such a list is done in one round of pieces.
  if (settings.lend_idle_jobs && static_cast<std::uint64_t>(jobs) < wanted) {
    const int most = static_cast<int>(std::min<std::uint64_t>(wanted, MOST_BATCH_JOBS));
    state.add_spare_places((follows_load ? jobs_allowed(free_cpu_count(), 0, most) : most) - jobs);
  }
  std::vector<std::thread> threads;
  for (int job = 1; job < jobs; ++job) {
    try {
      threads.emplace_back(run_job, std::ref(state), std::ref(gate), std::cref(make_worker));
    } catch (const std::system_error&) {
      state.job_dropped();  // fewer jobs than asked for: the ones running take every seed
    }
  }
  run_job(state, gate, make_worker);  // the calling thread is a job as well
  for (std::thread& thread : threads) thread.join();
  return state.finish();
}

std::string batch_summary_text(const BatchSummary& summary, const char* unit, const char* verb) {
  const std::uint64_t made = summary.done - summary.skipped;
  const std::string skipped = std::to_string(summary.skipped) + " skipped";
  std::string text = std::to_string(made) + " of " + std::to_string(summary.total) + " " + unit + " " + verb;
  if (summary.stopped)
    text = "interrupted: " + text;
  else if (summary.failed)
    text += ", " + std::to_string(summary.failed) + " failed";
  else if (summary.output_failed)
    return "cannot write the output: " + std::string(std::strerror(summary.output_error));
  else if (summary.skipped)
    return skipped + ", " + std::to_string(made) + " " + verb;
  else
    return "";
  if (summary.skipped) text += ", " + skipped;
  return text;
}

}  // namespace zorv
