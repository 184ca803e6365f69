// How the run's parallel loops use the machine.
#pragma once

#include <cstddef>

// Binds each worker thread to its own core of the ones the process may use.
// The stages run many short parallel loops; threads left to wander start out
// on the same core and spend the run competing for it. Leaves the choice to
// the user where OMP_PROC_BIND or GOMP_CPU_AFFINITY says how to bind.
void pin_worker_threads();

// How many threads, the calling one included and at most `wanted`, can exist
// at once when made with the default attributes, as libgomp makes its workers,
// while headroom_bytes of address space stay free for the run's allocations.
// libgomp ends the process when it cannot make one (under a memory limit, for
// instance), so the count is found out first, by making and joining them.
int creatable_thread_count(int wanted, std::size_t headroom_bytes);

// Lowers OpenMP's thread count to what can be made; 1 runs on the calling
// thread alone. The map is the same whatever the count.
void fit_worker_threads_to_memory();
