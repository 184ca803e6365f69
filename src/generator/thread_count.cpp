#include "generator/thread_count.h"

#include <omp.h>

#include "threads/threads.h"

namespace zorv {

WorkerThreads::WorkerThreads(int requested) : previous_(omp_get_max_threads()) {
  count_ = requested > 0 ? requested : automatic_thread_count();
  omp_set_num_threads(count_);
}

WorkerThreads::~WorkerThreads() { omp_set_num_threads(previous_); }

}  // namespace zorv
