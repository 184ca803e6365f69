#include <csignal>

#include "batch/batch.h"

namespace zorv {

namespace {

volatile std::sig_atomic_t stop_requested = 0;

void on_stop_signal(int) { stop_requested = 1; }

}  // namespace

// SA_RESETHAND: a second Ctrl-C ends the program at once, for a user who will
// not wait for the running maps.
void stop_batches_on_interrupt() {
  struct sigaction action = {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool batch_stop_requested() { return stop_requested != 0; }

void reset_batch_stop() { stop_requested = 0; }

}  // namespace zorv
