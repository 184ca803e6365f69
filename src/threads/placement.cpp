#include <omp.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "threads/executable_threads.h"
#include "threads/worker_threads.h"

namespace zorv {

namespace {

bool user_places_threads() {
  for (const char* name : {"OMP_NUM_THREADS", "OMP_PROC_BIND", "OMP_PLACES", "GOMP_CPU_AFFINITY"})
    if (std::getenv(name)) return true;
  return false;
}

void keep_on(int cpu) {
  cpu_set_t own;
  CPU_ZERO(&own);
  CPU_SET(cpu, &own);
  pthread_setaffinity_np(pthread_self(), sizeof own, &own);  // only advice: a refusal costs speed
}

}  // namespace

void place_worker_threads(int count) {
  count = count < 1 ? 1 : count;
  omp_set_num_threads(count);
  if (count < 2 || user_places_threads()) return;
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return;
  // The kernel starts each new thread on a CPU that is idle at that moment, so
  // its first choice avoids cores other work holds; keeping the worker there
  // stops the stages' short loops from meeting on one core later. A worker
  // placed where another already is stays free to move. The calling thread is
  // not bound (threads it starts later inherit its CPUs), but its CPU is taken.
  const auto claimed = std::make_unique<std::atomic<bool>[]>(CPU_SETSIZE);
  const WorkerThreads team(count);
  // One index per thread, as the static split hands them out.
  for_each_index(team.count(), [&](int) {
    const int cpu = sched_getcpu();
    if (cpu >= 0 && cpu < CPU_SETSIZE && CPU_ISSET(cpu, &allowed) && !claimed[cpu].exchange(true) &&
        loop_thread_index() != 0)
      keep_on(cpu);
  });
}

}  // namespace zorv
