#include <algorithm>
#include <cstdlib>

#include "batch/batch.h"
#include "threads/thread_count.h"

namespace zorv {

DefaultJobs default_jobs() {
  // The same bound as --jobs: each job holds a map, so a count meant for
  // threads (up to a million) must not become as many maps at once.
  if (const int asked = asked_thread_count()) return {std::min(asked, MOST_BATCH_JOBS), false};
  return {allowed_cpu_count(), true};
}

}  // namespace zorv
