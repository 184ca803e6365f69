#include "interrupt/interrupts.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "output/output_file.h"

namespace zorv {

namespace {

constexpr int INTERRUPTS[] = {SIGINT, SIGTERM, SIGHUP};

// A handler may only read what it finds here: fixed buffers, each published by
// its flag once its name is complete and withdrawn before it is reused.
constexpr size_t NAME_BYTES = 4096;
constexpr int SINGLE_WRITER_SLOTS = 8;

struct Slots {
  int count;
  std::atomic<int>* states;  // 0 free, 1 being filled or emptied, 2 holds a name
  char* names;               // count names of NAME_BYTES each
  const Slots* replaced;     // kept so that nothing published is ever freed
};

std::atomic<int> few_states[SINGLE_WRITER_SLOTS];
char few_names[SINGLE_WRITER_SLOTS][NAME_BYTES];
const Slots few_slots{SINGLE_WRITER_SLOTS, few_states, &few_names[0][0], nullptr};
std::atomic<const Slots*> slots{&few_slots};

std::atomic<bool> batch_running{false};
std::atomic<bool> stop_asked{false};

char* name_of(const Slots& table, int slot) { return table.names + size_t(slot) * NAME_BYTES; }

void remember(const char* path) {
  const size_t length = std::strlen(path);
  if (length >= NAME_BYTES) return;
  const Slots& table = *slots.load();
  for (int slot = 0; slot < table.count; ++slot) {
    int expected = 0;
    if (!table.states[slot].compare_exchange_strong(expected, 1)) continue;
    std::memcpy(name_of(table, slot), path, length + 1);
    table.states[slot].store(2);
    return;
  }
}

void forget(const char* path) {
  const Slots& table = *slots.load();
  for (int slot = 0; slot < table.count; ++slot) {
    int expected = 2;
    if (table.states[slot].load() != 2 || std::strcmp(name_of(table, slot), path) != 0) continue;
    if (table.states[slot].compare_exchange_strong(expected, 1)) table.states[slot].store(0);
    return;
  }
}

void remove_temporary_files() {
  const Slots& table = *slots.load();
  for (int slot = 0; slot < table.count; ++slot)
    if (table.states[slot].load() == 2) unlink(name_of(table, slot));
}

// Dying of the same signal tells the caller what happened, as it would have
// been told without the handler.
void die_of(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
  raise(signal_number);
}

void on_interrupt(int signal_number) {
  if (batch_running.load() && !stop_asked.exchange(true)) return;
  const int saved = errno;
  remove_temporary_files();
  errno = saved;
  die_of(signal_number);
}

// Room for `writers` names, with what the current table holds carried over.
void make_room_for(int writers) {
  const Slots* current = slots.load();
  if (writers <= current->count) return;
  auto* states = new std::atomic<int>[writers]();
  // calloc: the pages of names never written to cost no memory.
  auto* names = static_cast<char*>(std::calloc(size_t(writers), NAME_BYTES));
  if (names == nullptr) {
    delete[] states;
    throw std::bad_alloc();
  }
  for (int slot = 0; slot < current->count; ++slot) {
    if (current->states[slot].load() != 2) continue;
    std::memcpy(names + size_t(slot) * NAME_BYTES, name_of(*current, slot), NAME_BYTES);
    states[slot].store(2);
  }
  slots.store(new Slots{writers, states, names, current});
}

}  // namespace

void handle_interrupts() {
  for (const int signal_number : INTERRUPTS) {
    struct sigaction old {};
    if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    for (const int other : INTERRUPTS) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
  }
}

void stop_batches_on_interrupt(int writers) {
  // The executable's own writes (a sheet, a summary) may run beside the jobs'.
  make_room_for(writers + SINGLE_WRITER_SLOTS);
  batch_running.store(true);
}

bool batch_stop_requested() { return stop_asked.load(); }

void reset_batch_stop() { stop_asked.store(false); }

}  // namespace zorv

extern "C" void zorv_temporary_name_made(const char* path) { zorv::remember(path); }
extern "C" void zorv_temporary_name_gone(const char* path) { zorv::forget(path); }
