#include "generator/thread_count.h"

#ifdef _OPENMP
#include <omp.h>
#endif

#include "threads/threads.h"

namespace zorv {

#ifdef _OPENMP

WorkerThreads::WorkerThreads(int requested) : previous_(omp_get_max_threads()) {
  // Only as many as can be made now: the runtime would end the process
  // rather than report a thread it cannot start.
  omp_set_num_threads(creatable_thread_count(requested > 0 ? requested : automatic_thread_count()));
}

WorkerThreads::~WorkerThreads() { omp_set_num_threads(previous_); }

#else

// Built without OpenMP (the browser build), every loop runs on the caller.
WorkerThreads::WorkerThreads(int) : previous_(1) {}
WorkerThreads::~WorkerThreads() = default;

#endif

}  // namespace zorv
