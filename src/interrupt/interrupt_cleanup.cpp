#include "interrupt/interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "output/output_file.h"

namespace zorv {

namespace {

// A handler may only read what it finds here: fixed buffers, each published by
// its flag once its name is complete and withdrawn before it is reused.
constexpr int SLOTS = 8;
constexpr size_t NAME_BYTES = 4096;

struct Slot {
  std::atomic<int> state{0};  // 0 free, 1 being filled or emptied, 2 holds a name
  char name[NAME_BYTES];
};

Slot slots[SLOTS];

constexpr int INTERRUPTS[] = {SIGINT, SIGTERM, SIGHUP};

void remember(const char* path) {
  const size_t length = std::strlen(path);
  if (length >= NAME_BYTES) return;
  for (Slot& slot : slots) {
    int expected = 0;
    if (!slot.state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(slot.name, path, length + 1);
    slot.state.store(2);
    return;
  }
}

void forget(const char* path) {
  for (Slot& slot : slots) {
    int expected = 2;
    if (slot.state.load() != 2 || std::strcmp(slot.name, path) != 0) continue;
    if (slot.state.compare_exchange_strong(expected, 1)) slot.state.store(0);
    return;
  }
}

void on_interrupt(int signal_number) {
  const int saved = errno;
  for (Slot& slot : slots)
    if (slot.state.load() == 2) unlink(slot.name);
  errno = saved;
  // The handler was reset on entry: dying of the same signal tells the caller
  // what happened, as it would have been told without the handler.
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
  raise(signal_number);
}

}  // namespace

void remove_temporary_files_on_interrupt() {
  for (const int signal_number : INTERRUPTS) {
    struct sigaction old {};
    if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    for (const int other : INTERRUPTS) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace zorv

extern "C" void zorv_temporary_name_made(const char* path) { zorv::remember(path); }
extern "C" void zorv_temporary_name_gone(const char* path) { zorv::forget(path); }
