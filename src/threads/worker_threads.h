// The threads of a call's parallel loops. The OpenMP runtime ends the process
// when it cannot start a thread it was asked for, or cannot allocate its own
// bookkeeping; every parallel loop of the library therefore runs under a
// WorkerThreads, which finds out first how many threads can exist and asks the
// runtime for no more.
#pragma once

#ifdef _OPENMP
#include <omp.h>
#endif

namespace zorv {

class WorkerThreads {
 public:
  // At most `share` threads (0: automatic_thread_count()), never more than the
  // calling thread's own OpenMP count (so a guard inside another one keeps to
  // the outer share), and only as many as can be made now. The count holds
  // for the calling thread's loops until the guard goes; the caller's own
  // setting comes back afterwards.
  explicit WorkerThreads(int share);
  ~WorkerThreads();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // False when not even the calling thread alone has room to run: the call
  // then fails for lack of memory.
  explicit operator bool() const { return count_ > 0; }
  int count() const { return count_; }

 private:
  [[maybe_unused]] int previous_ = 1;  // the caller's count (OpenMP builds only)
  int count_ = 1;
};

// The threads the calling thread's loops use now: the innermost WorkerThreads'
// count, 1 inside another parallel region or without OpenMP.
inline int loop_thread_count() {
#ifdef _OPENMP
  return omp_in_parallel() ? 1 : omp_get_max_threads();
#else
  return 1;
#endif
}

// body(i) for every i in [0, end), split in equal blocks as
// `omp parallel for schedule(static)` splits them, on loop_thread_count()
// threads; on the caller alone, without a parallel region, when that is 1.
// Call it under a WorkerThreads: outside one, the count is the runtime's default.
template <typename Body>
void for_each_index(int end, const Body& body) {
  [[maybe_unused]] const int threads = loop_thread_count();
#ifdef _OPENMP
  if (threads > 1) {
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int i = 0; i < end; ++i) body(i);
    return;
  }
#endif
  for (int i = 0; i < end; ++i) body(i);
}

// As for_each_index, but the indices go out `chunk` at a time to whichever
// thread is free: for loops whose iterations are long and write only their
// own results, so that a thread held up by other work on its CPU delays the
// loop by a chunk, not by a whole share.
template <typename Body>
void for_each_index_balanced(int end, [[maybe_unused]] int chunk, const Body& body) {
  [[maybe_unused]] const int threads = loop_thread_count();
#ifdef _OPENMP
  if (threads > 1) {
#pragma omp parallel for schedule(dynamic, chunk) num_threads(threads)
    for (int i = 0; i < end; ++i) body(i);
    return;
  }
#endif
  for (int i = 0; i < end; ++i) body(i);
}

}  // namespace zorv
