#include <csignal>

#include "interrupt/interrupts.h"
#include "tool/tool.h"

int main(int argc, char** argv) {
  zorv::handle_interrupts();
  // A reader that closes its end of a pipe early makes a write fail with
  // EPIPE, which the writer sees and answers (see stop_for_gone_reader) rather
  // than dying in the middle of replacing a file.
  std::signal(SIGPIPE, SIG_IGN);
  zorv::CommandLine commands;
  zorv::add_commands(commands);
  return commands.run(argc, argv);
}
