#include "app/entry.h"
#include "threads/executable_threads.h"

int main(int argc, char** argv) {
  zorv::restart_with_passive_waits(argv);
  return zorvgen_main(argc, argv);
}
