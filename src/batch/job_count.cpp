#include <sched.h>

#include "batch/batch.h"

namespace zorv {

// One place to follow the load-aware rule of the generator's own thread count
// once executables share it.
int default_job_count() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
  const int count = CPU_COUNT(&allowed);
  return count > 0 ? count : 1;
}

}  // namespace zorv
