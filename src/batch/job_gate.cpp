#include "batch/job_gate.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "batch/cpu_set_load.h"
#include "threads/thread_count.h"

namespace zorv {

int jobs_allowed(int free_cpus, int working_jobs, int most) {
  most = std::max(1, most);
  const long allowed = static_cast<long>(free_cpus) + std::max(0, working_jobs);
  return static_cast<int>(std::clamp<long>(allowed, 1, most));
}

JobGate::JobGate(std::function<int(int)> allowed_now) : allowed_now_(std::move(allowed_now)) {}

void JobGate::enter(const std::function<void()>& before_waiting) {
  if (!allowed_now_) return;
  std::unique_lock lock(mutex_);
  bool waited = false;
  for (;;) {
    const int allowed = std::max(1, allowed_now_(working_));
    settled_ = settled_ < 0 ? allowed : std::min(settled_, allowed);
    const auto now = std::chrono::steady_clock::now();
    const bool grows = working_ + 1 > settled_;
    if (working_ < allowed && (!grows || now - last_growth_ >= GROWTH_STEP)) {
      if (grows) {
        settled_ = working_ + 1;
        last_growth_ = now;
      }
      ++working_;
      return;
    }
    if (!waited) {
      waited = true;
      lock.unlock();
      if (before_waiting) before_waiting();
      lock.lock();
      continue;
    }
    // Woken by a job that finished a piece, or to read the load again.
    changed_.wait_for(lock, working_ < allowed ? GROWTH_STEP : std::chrono::milliseconds(20));
  }
}

void JobGate::leave() {
  if (!allowed_now_) return;
  {
    const std::lock_guard lock(mutex_);
    --working_;
  }
  changed_.notify_one();
}

bool JobGate::go_on() {
  if (!allowed_now_) return true;
  {
    const std::lock_guard lock(mutex_);
    // The job asking is among the working ones and counts its own CPU as free.
    // It keeps its place until the machine has more tasks than CPUs, one
    // short of what a job needs to enter: a reading of one instant, taken
    // while some other task happens to run, would otherwise make the jobs
    // come and go.
    const int allowed = std::max(1, allowed_now_(working_ - 1));
    if (working_ <= allowed + 1) return true;
    --working_;
    settled_ = std::min(settled_, allowed);
  }
  changed_.notify_one();
  return false;
}

JobGate load_following_gate() {
  const int most = allowed_cpu_count();
  // How busy others kept this process's CPUs over the last moments: the
  // running count of one instant takes a burst of short tasks for steady
  // work, and for a process held to some CPUs it tells how busy the machine
  // is but not where. The count stands in until the first window has passed.
  const auto set_load = std::make_shared<CpuSetLoad>();
  return JobGate([set_load, most](int working) {
    if (const std::optional<int> free = set_load->free_cpus()) return jobs_allowed(*free - working, working, most);
    return jobs_allowed(free_cpu_count(), working, most);
  });
}

}  // namespace zorv
