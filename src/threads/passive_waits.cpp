#include <unistd.h>

#include <cstdlib>

#include "threads/executable_threads.h"
#include "threads/thread_count.h"

namespace zorv {

// libgomp reads its settings from the environment once, when it is loaded,
// before main runs: setting the variable here takes effect in a fresh image of
// the same program. The variable it sets keeps that image from doing it again.
void restart_with_passive_waits(char** argv) {
  if (std::getenv("OMP_WAIT_POLICY") || std::getenv("GOMP_SPINCOUNT") || !argv || !argv[0]) return;
  // One thread waits for nobody; on a crowded machine a second start costs
  // more than it saves. The run then stays on one thread, even when CPUs come
  // free later: its workers would spin.
  if (automatic_thread_count() < 2) {
    keep_automatic_count_at_one();
    return;
  }
  if (setenv("OMP_WAIT_POLICY", "passive", 0) != 0) return;
  execv("/proc/self/exe", argv);
  // No /proc: this image goes on with spinning waits, only slower on a busy machine.
}

}  // namespace zorv
