// How the run's parallel loops use the machine.
#pragma once

// Binds each worker thread to its own core of the ones the process may use.
// The stages run many short parallel loops; threads left to wander start out
// on the same core and spend the run competing for it. Leaves the choice to
// the user where OMP_PROC_BIND or GOMP_CPU_AFFINITY says how to bind.
void pin_worker_threads();
