#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "threads/thread_count.h"

namespace zorv {

int allowed_cpu_count() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
  return std::max(1, CPU_COUNT(&allowed));
}

namespace {

int online_cpu_count() { return std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)); }

// The kernel's count of runnable tasks at this instant, the caller included:
// the fourth field of /proc/loadavg ("running/total"), the same figure as
// procs_running in /proc/stat, from a one-line file. 0 when unreadable.
int running_task_count() {
  FILE* file = std::fopen("/proc/loadavg", "re");
  if (!file) return 0;
  double one, five, fifteen;
  int running = 0, total = 0;
  const bool read = std::fscanf(file, "%lf %lf %lf %d/%d", &one, &five, &fifteen, &running, &total) == 5;
  std::fclose(file);
  return read ? running : 0;
}

// A positive decimal count at the start of the text (OMP_NUM_THREADS may hold a
// list for nested levels: the first entry is this level's), else 0.
int leading_count(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  long value = 0;
  const char* digit = text;
  for (; *digit >= '0' && *digit <= '9' && value <= 1000000; ++digit) value = value * 10 + (*digit - '0');
  return digit == text || value > 1000000 ? 0 : static_cast<int>(value);
}

// Tasks elsewhere are taken as spread evenly, so a process held to a few CPUs
// counts only its share of the machine's load.
int free_cpus_for(int allowed_cpus, int online_cpus, int other_running_tasks) {
  allowed_cpus = std::max(1, allowed_cpus);
  online_cpus = std::max(allowed_cpus, online_cpus);
  const long others_here = static_cast<long>(std::max(0, other_running_tasks)) * allowed_cpus / online_cpus;
  return static_cast<int>(allowed_cpus - others_here);
}

}  // namespace

int thread_count_for(int allowed_cpus, int online_cpus, int other_running_tasks, const char* omp_num_threads) {
  if (omp_num_threads) {
    const int asked = leading_count(omp_num_threads);
    if (asked > 0) return asked;
  }
  return std::clamp(free_cpus_for(allowed_cpus, online_cpus, other_running_tasks), 1, MOST_USEFUL_THREADS);
}

int asked_thread_count() {
  const char* text = std::getenv("OMP_NUM_THREADS");
  return text ? leading_count(text) : 0;
}

int automatic_thread_count() {
  return thread_count_for(allowed_cpu_count(), online_cpu_count(), std::max(0, running_task_count() - 1),
                          std::getenv("OMP_NUM_THREADS"));
}

int free_cpu_count() {
  return free_cpus_for(allowed_cpu_count(), online_cpu_count(), std::max(0, running_task_count() - 1));
}

}  // namespace zorv
