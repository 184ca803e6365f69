// How many of a batch's job threads work at once. Given --jobs, all of them;
// without it, as many as the machine leaves CPUs for, read again each time a
// job is about to start a piece of work, so that a busy moment at the start
// does not set the count for the whole batch, and a machine that fills up
// later makes the batch shrink.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace zorv {

// The rule: the CPUs the load leaves free, counted by the job about to start
// (free_cpu_count: its own CPU included), plus the batch's jobs already at
// work (they are among the tasks the load counts), between 1 and `most`.
int jobs_allowed(int free_cpus, int working_jobs, int most);

class JobGate {
 public:
  // allowed_now(working jobs) gives the jobs that may work at once; null for
  // no limit beyond the job threads themselves.
  explicit JobGate(std::function<int(int working_jobs)> allowed_now = {});

  // Waits for a place. before_waiting runs once, unlocked, if the job has to
  // wait (a waiting job gives back what it holds).
  void enter(const std::function<void()>& before_waiting);
  void leave();
  // Between two pieces of work: true when the load still allows this job
  // (with one CPU to spare: it leaves only when the tasks outnumber the
  // CPUs), which then keeps its place and its warm map; otherwise it leaves
  // and must enter again.
  bool go_on();

  // The reading is of one instant: beyond the jobs that worked a moment ago,
  // one more starts per step, so that one low reading lets in one job and the
  // next reading counts it. The first reading of a batch lets in as many as
  // it allows at once.
  static constexpr std::chrono::milliseconds GROWTH_STEP{2};

 private:
  const std::function<int(int)> allowed_now_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int working_ = 0;
  int settled_ = -1;  // jobs that may start again at once; -1 before the first reading
  std::chrono::steady_clock::time_point last_growth_{};
};

// The gate of a batch without --jobs: the load, read from the machine: how
// busy others kept the CPUs this process may use over the last 50 ms, once
// such a window has passed (the running count of /proc/loadavg before that,
// or where the kernel's per-CPU times cannot be read).
JobGate load_following_gate();

}  // namespace zorv
