#include <csignal>

#include "interrupt/interrupt_cleanup.h"
#include "threads/threads.h"
#include "tool/tool.h"

int main(int argc, char** argv) {
  // Batches run many parallel regions back to back: waiting threads sleep.
  zorv::restart_with_passive_waits(argv);
  zorv::remove_temporary_files_on_interrupt();
  // A reader that closes its end of a pipe early makes a write fail with
  // EPIPE, which is reported like any other failed write.
  std::signal(SIGPIPE, SIG_IGN);
  zorv::CommandLine commands;
  zorv::add_commands(commands);
  return commands.run(argc, argv);
}
