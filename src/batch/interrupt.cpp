#include <csignal>

#include "batch/batch.h"

namespace zorv {

namespace {

volatile std::sig_atomic_t stop_requested = 0;
struct sigaction previous_interrupt = {};
struct sigaction previous_termination = {};

// The first signal only asks the batch to stop; the handler that was there
// before (the executable's cleanup of temporary files, which then dies of the
// signal) takes the next one.
void on_stop_signal(int signal) {
  stop_requested = 1;
  sigaction(signal, signal == SIGINT ? &previous_interrupt : &previous_termination, nullptr);
}

}  // namespace

void stop_batches_on_interrupt() {
  struct sigaction action = {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &previous_interrupt);
  sigaction(SIGTERM, &action, &previous_termination);
}

bool batch_stop_requested() { return stop_requested != 0; }

void reset_batch_stop() { stop_requested = 0; }

}  // namespace zorv
