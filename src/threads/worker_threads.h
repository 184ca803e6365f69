// The threads of a call's parallel loops. Every parallel loop of the library
// runs through for_each_index under a WorkerThreads guard, which sets how many
// threads the calling thread's loops use and makes the workers that are
// missing. Workers are the calling thread's own, kept from call to call as an
// OpenMP runtime keeps its pool; unlike that runtime's, a worker the system
// cannot make is done without instead of ending the process.
#pragma once

#include <atomic>
#include <utility>

// The browser build without threads runs every loop on the caller.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define ZORV_NO_WORKER_THREADS 1
#endif

#ifndef ZORV_NO_WORKER_THREADS
#include "threads/thread_team.h"
#endif

namespace zorv {

class WorkerThreads {
 public:
  // At most `share` threads (0: automatic_thread_count()), never more than the
  // calling thread's own OpenMP count (omp_set_num_threads, OMP_NUM_THREADS) or
  // the enclosing guard's count, and only as many as can be made now. The
  // count holds for the calling thread's loops until the guard goes.
  explicit WorkerThreads(int share);
  // The same with a share that another thread may change while the guard
  // holds (a batch giving a finished job's CPU to a map still being made):
  // each of the calling thread's loops starts with the share of that moment,
  // within the same limits. Nested guards keep to the count of their start.
  explicit WorkerThreads(const std::atomic<int>& share);
  ~WorkerThreads();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // False when not even the calling thread alone has room to run: the call
  // then fails for lack of memory.
  explicit operator bool() const { return count_ > 0; }
  int count() const { return count_; }

 private:
  [[maybe_unused]] int previous_ = 1;  // the enclosing guard's count (0: none)
  int count_ = 1;
  [[maybe_unused]] const std::atomic<int>* previous_share_ = nullptr;  // the enclosing guard's changing share
  [[maybe_unused]] int previous_limit_ = 0;
};

// The threads the calling thread's loops use now: the innermost guard's
// count; 1 outside every guard and inside a loop's body.
int loop_thread_count();
// Inside a loop's body, the block's thread: 0 for the calling thread, 1 up to
// loop_thread_count() - 1 for the workers; 0 elsewhere.
int loop_thread_index();

#ifndef ZORV_NO_WORKER_THREADS
namespace detail {
// The calling thread's team when its loops use more than one thread, else null.
ThreadTeam* loop_team();
}  // namespace detail
#endif

namespace detail {

template <typename Body>
void run_loop(int end, int chunk, const Body& body) {
#ifdef ZORV_NO_WORKER_THREADS
  (void)chunk;
  for (int i = 0; i < end; ++i) body(i);
#else
  ThreadTeam* team = loop_team();
  if (!team || end < 2) {
    for (int i = 0; i < end; ++i) body(i);
    return;
  }
  const LoopBody block{[](const void* b, int begin, int stop) {
                         const Body& each = *static_cast<const Body*>(b);
                         for (int i = begin; i < stop; ++i) each(i);
                       },
                       &body};
  team->run(end, loop_thread_count(), chunk, block);
#endif
}

}  // namespace detail

// body(i) for every i in [0, end), split in loop_thread_count() equal blocks
// (the first end % count one index longer), each on its own thread; on the
// caller alone when the count is 1. Every index runs once; an exception from
// the body is thrown here after the other blocks are done.
template <typename Body>
void for_each_index(int end, const Body& body) {
  detail::run_loop(end, 0, body);
}

// As for_each_index, but the indices go out `chunk` at a time to whichever
// thread is free: for loops whose iterations are long and write only their
// own results, so that a thread held up by other work on its CPU delays the
// loop by a chunk, not by a whole share.
template <typename Body>
void for_each_index_balanced(int end, int chunk, const Body& body) {
  detail::run_loop(end, chunk < 1 ? 1 : chunk, body);
}

}  // namespace zorv
