/*
 * Estimates how many of the process's CPUs other programs leave free, from the difference between
 * two readings of counters that only add up. The constructor takes the first reading; free_cpus()
 * takes the next once WINDOW has passed, subtracts the process's own CPU time and keeps both
 * reading and answer for later calls. Nothing here locks, so callers sharing an object must take
 * turns, as JobGate does by asking under its mutex.
 */
#include "batch/cpu_set_load.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace zorv {

namespace {

// The next whole number in text from `at` on, skipping spaces; false at the line's end.
bool next_number(std::string_view line, size_t& at, std::uint64_t& value) {
  while (at < line.size() && line[at] == ' ') ++at;
  if (at >= line.size() || line[at] < '0' || line[at] > '9') return false;
  value = 0;
  for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at) value = value * 10 + (line[at] - '0');
  return true;
}

double seconds_of(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

}  // namespace

bool parse_cpu_times(std::string_view stat, const cpu_set_t& cpus, CpuTimes& times) {
  times = {};
  int found = 0;
  while (!stat.empty()) {
    const size_t end = std::min(stat.find('\n'), stat.size());
    const std::string_view line = stat.substr(0, end);
    stat.remove_prefix(std::min(end + 1, stat.size()));
    // The digit test drops the summary line, "cpu" followed by a space, which would count
    // everything twice.
    if (line.size() < 4 || line.substr(0, 3) != "cpu" || line[3] < '0' || line[3] > '9') continue;
    size_t at = 3;
    std::uint64_t cpu = 0;
    next_number(line, at, cpu);
    if (cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &cpus)) continue;
    std::uint64_t field[7] = {};  // user nice system idle iowait irq softirq
    for (std::uint64_t& value : field)
      if (!next_number(line, at, value)) return false;
    // Interrupt time counts as busy; waiting for I/O goes only into the total, as idle.
    const std::uint64_t busy = field[0] + field[1] + field[2] + field[5] + field[6];
    times.busy += busy;
    times.total += busy + field[3] + field[4];
    ++found;
  }
  return found == CPU_COUNT(&cpus);
}

int free_of_others(int allowed, double busy_cpus, double own_cpus) {
  // The two times come from different clocks, so own can come out slightly above busy.
  const double others = std::max(0.0, busy_cpus - own_cpus);
  // With 8 allowed, 3.4 busy and 1.0 own, others use 2.4, rounded to 2, which leaves 6.
  return std::max(0, allowed - static_cast<int>(std::lround(others)));
}

CpuSetLoad::CpuSetLoad() {
  if (sched_getaffinity(0, sizeof allowed_, &allowed_) != 0) return;
  allowed_count_ = CPU_COUNT(&allowed_);
  readable_ = allowed_count_ > 0 && read(last_);
}

bool CpuSetLoad::read(Reading& reading) const {
  FILE* file = std::fopen("/proc/stat", "re");
  if (!file) return false;
  std::string text;
  char buffer[4096];
  // Files in /proc report no size, so it is read until nothing more comes.
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
  std::fclose(file);
  rusage own{};
  if (!parse_cpu_times(text, allowed_, reading.cpus) || getrusage(RUSAGE_SELF, &own) != 0) return false;
  reading.at = std::chrono::steady_clock::now();
  reading.own_seconds = seconds_of(own.ru_utime) + seconds_of(own.ru_stime);
  return true;
}

std::optional<int> CpuSetLoad::free_cpus() {
  if (!readable_) return std::nullopt;
  // last_ stays put, so frequent calls cannot keep the window from filling.
  if (std::chrono::steady_clock::now() - last_.at < WINDOW) return free_;
  Reading now;
  if (!read(now)) {
    // One failed reading ends measuring for good; later calls return none and the caller needs
    // another source.
    readable_ = false;
    return free_ = std::nullopt;
  }
  static const double TICKS_PER_SECOND = static_cast<double>(sysconf(_SC_CLK_TCK));
  const double window = std::chrono::duration<double>(now.at - last_.at).count();
  // At 100 ticks a second, 30 busy ticks over 0.1 s are 3 CPUs.
  const double busy_cpus = static_cast<double>(now.cpus.busy - last_.cpus.busy) / TICKS_PER_SECOND / window;
  const double own_cpus = (now.own_seconds - last_.own_seconds) / window;
  last_ = now;
  return free_ = free_of_others(allowed_count_, busy_cpus, own_cpus);
}

}  // namespace zorv
