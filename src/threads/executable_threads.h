// Where the executables put their worker threads: for executables only,
// never called by the library.
#pragma once

namespace zorv {

// For executables only, before the first parallel loop: makes `count` the
// parallel loops' thread count (omp_set_num_threads), starts the workers and
// keeps each on the CPU the kernel first gave it, where no other thread of
// this process is already; the calling thread itself is never bound. Binds nothing when the user
// said how to place threads (OMP_NUM_THREADS, OMP_PROC_BIND, OMP_PLACES,
// GOMP_CPU_AFFINITY) or the process may use a single CPU.
void place_worker_threads(int count);

}  // namespace zorv
