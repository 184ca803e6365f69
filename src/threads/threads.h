// How many threads a run's parallel loops use, and where the executables put them.
#pragma once

#include <cstddef>

namespace zorv {

// The threads a run should use now: OMP_NUM_THREADS when it holds a positive
// count, else the CPUs this process may use minus the tasks already running on
// them (other programs', and this process's other threads), never below 1.
// Binds nothing and starts no thread, so a library may call it before each run.
int automatic_thread_count();
// The CPUs this process may use.
int allowed_cpu_count();
// Of those, the ones other tasks leave free now, the caller's own included;
// unlike automatic_thread_count, below 0 when more tasks run than there are
// CPUs, whatever OMP_NUM_THREADS says.
int free_cpu_count();

// The rule behind automatic_thread_count, from its readings: the CPUs the
// process may use, the CPUs online, the tasks running machine-wide without the
// caller, and OMP_NUM_THREADS (null when unset).
int thread_count_for(int allowed_cpus, int online_cpus, int other_running_tasks, const char* omp_num_threads);

// How many threads, the calling one included and at most `wanted`, can exist
// at once when made with the default attributes, as the OpenMP runtime makes
// its workers, while headroom_bytes of address space stay free for what the
// run allocates afterwards. The runtime ends the process when it cannot make
// one (under a memory limit, for instance), so the count is found out first,
// by making and joining them.
int creatable_thread_count(int wanted, std::size_t headroom_bytes = std::size_t(16) << 20);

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
// Returns only when nothing was to be done or the restart failed.
void restart_with_passive_waits(char** argv);

}  // namespace zorv
