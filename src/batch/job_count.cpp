#include "batch/batch.h"
#include "threads/thread_count.h"

namespace zorv {

// Jobs follow the rule of the generator's own thread count: the CPUs this
// process may use that other work leaves free.
int default_job_count() { return automatic_thread_count(); }

}  // namespace zorv
