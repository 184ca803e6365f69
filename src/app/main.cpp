#include <cstdio>
#include <cstdlib>

#include "app/entry.h"

// The process ends without the exit-time teardown: the worker threads are
// left to the kernel, which ends them with the process, instead of each being
// woken and joined (about 0.2 ms of CPU per thread, measured at 6 threads).
// The output streams are flushed first.
int main(int argc, char** argv) {
  const int status = zorvgen_main(argc, argv);
  std::fflush(nullptr);
  std::_Exit(status);
}
