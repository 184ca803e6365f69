#include <cstdlib>

#include "batch/batch.h"
#include "threads/thread_count.h"

namespace zorv {

DefaultJobs default_jobs() {
  if (const int asked = asked_thread_count()) return {asked, false};
  return {allowed_cpu_count(), true};
}

}  // namespace zorv
