// Where the executables put their worker threads and how those wait: for
// executables only, never called by the library.
#pragma once

namespace zorv {

// For executables only, before the first parallel loop: makes `count` the
// parallel loops' thread count (omp_set_num_threads), starts the workers and
// keeps each on the CPU the kernel first gave it, where no other thread of
// this process is already; the calling thread itself is never bound. Binds nothing when the user
// said how to place threads (OMP_NUM_THREADS, OMP_PROC_BIND, OMP_PLACES,
// GOMP_CPU_AFFINITY) or the process may use a single CPU.
void place_worker_threads(int count);

// For executables only, first thing in main: unless the user chose a wait
// policy (OMP_WAIT_POLICY, GOMP_SPINCOUNT) or the run will use one thread, runs the program again from its
// start with OMP_WAIT_POLICY=passive, so that threads waiting for a parallel
// loop sleep instead of spinning on a core other work or a late worker needs.
// When it does not restart for want of CPUs, automatic_thread_count() stays
// at 1 for the rest of the run. Returns only when nothing was to be done or
// the restart failed.
void restart_with_passive_waits(char** argv);

}  // namespace zorv
