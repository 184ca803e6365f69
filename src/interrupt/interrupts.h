// How the executables answer SIGINT, SIGTERM and SIGHUP, all three by the same
// rules, in this one place: a signal the caller ignored (nohup, a background
// shell) stays ignored; any other removes the hidden temporary files being
// written and then kills the program as the signal would have anyway. During a
// batch the first one only asks the batch to stop (no new seed starts, the
// running ones finish) and the next one removes and kills.
#pragma once

namespace zorv {

// Installs the handlers and the output's temporary-name hook; call once, early
// in main, before any thread is started.
void handle_interrupts();

// From now on the first interrupt asks the batch to stop instead, and up to
// `writers` files may be written at once (a slot each for their temporary
// names). Call before the batch's threads start.
void stop_batches_on_interrupt(int writers);
bool batch_stop_requested();
// For tests and for a second batch in the same process.
void reset_batch_stop();

}  // namespace zorv
