// How many threads a run's parallel loops use: the library's own calls. Every
// generate_into (and encode) with threads other than 1 counts the threads it
// can make before its first loop (WorkerThreads: N - 1 threads made and joined
// with 80 MiB of address space kept free, under a process-wide lock), and with
// threads = 0 first reads /proc/loadavg; bench/threads_bench measures it (about
// 13 us for the count, 0.1 to 1 ms for the probe and team).
#pragma once

#include <cstddef>

namespace zorv {

// Beyond this many threads a map's loops (512 rows, split among the
// threads, with a wake-up of every worker per loop) get no faster while
// their CPU time keeps growing: measured flat from 6 to 12 threads, slower
// at 15.
constexpr int MOST_USEFUL_THREADS = 8;

// The threads a run should use now: OMP_NUM_THREADS when it holds a positive
// count, else the CPUs this process may use minus the tasks already running on
// them (other programs', and this process's other threads), never below 1
// and never above MOST_USEFUL_THREADS.
// Binds nothing and starts no thread, so a library may call it before each run.
int automatic_thread_count();
// From now on automatic_thread_count() is 1 in this process: for an
// executable whose waiting threads spin, where more threads would take CPUs
// other work needs.
void keep_automatic_count_at_one();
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

// How many threads, the calling one included and at most `wanted`, can exist
// at once when made with the default attributes, as the OpenMP runtime makes
// its workers, while headroom_bytes of address space stay free for what the
// run allocates afterwards. The runtime ends the process when it cannot make
// one (under a memory limit, for instance), so the count is found out first,
// by making and joining them.
int creatable_thread_count(int wanted, std::size_t headroom_bytes = std::size_t(16) << 20);

}  // namespace zorv
