#include "interrupt/interrupt_cleanup.h"
#include "tool/tool.h"

int main(int argc, char** argv) {
  zorv::remove_temporary_files_on_interrupt();
  return run_zorvtool(Words(argv + 1, argv + argc));
}
