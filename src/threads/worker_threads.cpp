#include "threads/worker_threads.h"

#ifdef _OPENMP
#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <mutex>

#include "threads/thread_count.h"
#endif

namespace zorv {

#ifdef _OPENMP

namespace {

// Callers count and start their threads one at a time: two that each found
// room for their threads could not both start them in it.
std::mutex team_start_lock;

// What must stay free beside the probed threads: the run's own allocations,
// and a malloc arena that another calling thread's first allocation may map
// while this one starts its threads (128 MiB of address space for a moment,
// trimmed to 64 MiB).
constexpr std::size_t TEAM_HEADROOM = std::size_t(160) << 20;
// What the caller alone needs beyond its own allocations: the runtime's
// bookkeeping for the thread, which it cannot do without.
constexpr std::size_t CALLER_HEADROOM = std::size_t(1) << 20;

// Address space only, never touched.
bool address_space_free(std::size_t bytes) {
  void* room = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) return false;
  munmap(room, bytes);
  return true;
}

}  // namespace

WorkerThreads::WorkerThreads(int share) {
  const std::lock_guard lock(team_start_lock);
  // Before the first call to the runtime, which may have to set up its own
  // state for this thread.
  if (!address_space_free(CALLER_HEADROOM)) {
    count_ = 0;
    return;
  }
  previous_ = omp_get_max_threads();
  // Inside another parallel region the loops run on their own thread.
  if (omp_in_parallel()) return;
  const int wanted = std::min(share > 0 ? share : automatic_thread_count(), previous_);
  count_ = wanted > 1 ? creatable_thread_count(wanted, TEAM_HEADROOM) : 1;
  if (count_ != previous_) omp_set_num_threads(count_);
  // Started here, under the lock, right after they were counted: the loops
  // that follow with the same count reuse these threads and make none.
  // Each worker also takes its malloc arena now: a thread's first allocation
  // maps one (128 MiB of address space for a moment, 64 MiB kept), and made
  // later, outside the lock, it could take the room another caller counted on.
  if (count_ > 1) {
#pragma omp parallel num_threads(count_)
    std::free(std::malloc(1));
  }
}

WorkerThreads::~WorkerThreads() {
  if (count_ > 0 && count_ != previous_ && !omp_in_parallel()) omp_set_num_threads(previous_);
}

#else

// Built without OpenMP (the browser build), every loop runs on the caller.
WorkerThreads::WorkerThreads(int) {}
WorkerThreads::~WorkerThreads() = default;

#endif

}  // namespace zorv
