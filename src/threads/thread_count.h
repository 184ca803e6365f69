// How many threads a run's parallel loops use: the library's own calls. With
// threads = 0 a call first reads /proc/loadavg and its CPU mask;
// bench/threads_bench measures that and the guard that makes the workers.
#pragma once

#include <cstddef>

namespace zorv {

// Beyond this many threads a map's run gets no faster while its CPU time
// keeps growing: most of what is left at six threads is the run's one-thread
// part (starting, the plants and the fort, writing the file). Measured side
// by side on 15 CPUs: 10.7 ms at 6 threads, 10.4 at 8, 10.7 at 12, at 30, 32
// and 37 ms of CPU; on a loaded machine 6 threads were as fast as 8 or faster.
constexpr int MOST_USEFUL_THREADS = 6;

// The threads a run should use now: OMP_NUM_THREADS when it holds a positive
// count, else the CPUs this process may use minus the tasks already running on
// them (other programs', and this process's other threads), never below 1
// and never above MOST_USEFUL_THREADS.
// Binds nothing and starts no thread, so a library may call it before each run.
int automatic_thread_count();
// The CPUs this process may use.
int allowed_cpu_count();
// The count OMP_NUM_THREADS holds, 0 when it is unset or holds none.
int asked_thread_count();
// Of those, the ones other tasks leave free now, the caller's own included;
// unlike automatic_thread_count, below 0 when more tasks run than there are
// CPUs, whatever OMP_NUM_THREADS says.
int free_cpu_count();

// The rule behind automatic_thread_count, from its readings: the CPUs the
// process may use, the CPUs online, the tasks running machine-wide without the
// caller, and OMP_NUM_THREADS (null when unset).
int thread_count_for(int allowed_cpus, int online_cpus, int other_running_tasks, const char* omp_num_threads);

}  // namespace zorv
