#include "app/threads.h"

#include <omp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>

#include <cstdlib>
#include <vector>

namespace {

// The mutex is held until every probe exists, so that they all live at once.
void* wait_for_release(void* release) {
  pthread_mutex_lock(static_cast<pthread_mutex_t*>(release));
  pthread_mutex_unlock(static_cast<pthread_mutex_t*>(release));
  return nullptr;
}

}  // namespace

int creatable_thread_count(int wanted, size_t headroom_bytes) {
  constexpr int MOST_PROBED = 1024;
  pthread_t probes[MOST_PROBED];
  const int extra = wanted - 1 < MOST_PROBED ? wanted - 1 : MOST_PROBED;
  // Address space only, never touched: it stands for what the run allocates
  // once its threads exist.
  void* headroom = mmap(nullptr, headroom_bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (headroom == MAP_FAILED) return 1;
  pthread_mutex_t release = PTHREAD_MUTEX_INITIALIZER;
  pthread_mutex_lock(&release);
  int made = 0;
  while (made < extra && pthread_create(&probes[made], nullptr, wait_for_release, &release) == 0) ++made;
  pthread_mutex_unlock(&release);
  for (int i = 0; i < made; ++i) pthread_join(probes[i], nullptr);
  pthread_mutex_destroy(&release);
  munmap(headroom, headroom_bytes);
  return made == extra ? wanted : made + 1;
}

void fit_worker_threads_to_memory() {
  // The encoder's buffer and its column offsets, with room to spare.
  constexpr size_t RUN_HEADROOM_BYTES = size_t(16) << 20;
  const int wanted = omp_get_max_threads();
  if (wanted < 2) return;
  const int possible = creatable_thread_count(wanted, RUN_HEADROOM_BYTES);
  if (possible < wanted) omp_set_num_threads(possible);
}

void pin_worker_threads() {
  if (std::getenv("OMP_PROC_BIND") || std::getenv("GOMP_CPU_AFFINITY")) return;
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  std::vector<int> cores;
  for (int core = 0; core < CPU_SETSIZE; ++core)
    if (CPU_ISSET(core, &allowed)) cores.push_back(core);
  if (cores.size() < 2) return;
#pragma omp parallel
  {
    cpu_set_t own;
    CPU_ZERO(&own);
    CPU_SET(cores[static_cast<size_t>(omp_get_thread_num()) % cores.size()], &own);
    pthread_setaffinity_np(pthread_self(), sizeof own, &own);  // only advice: a refusal costs speed
  }
}
