// How busy other programs keep the CPUs this process may use, measured over
// the last moments from the kernel's per-CPU times (/proc/stat). Unlike the
// running count of /proc/loadavg, it tells bursts of short tasks from steady
// work, and for a process held to some of the machine's CPUs (taskset) it
// counts the work on those, not on all.
#pragma once

#include <sched.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zorv {

// Busy and busy-or-idle time of a set of CPUs, in the kernel's clock ticks.
struct CpuTimes {
  std::uint64_t busy = 0;
  std::uint64_t total = 0;
};

// The times of the CPUs in `cpus` from the text of /proc/stat ("cpuN user
// nice system idle iowait irq softirq steal ..."); time stolen by the host
// counts as neither. False when a CPU of the set has no line.
bool parse_cpu_times(std::string_view stat, const cpu_set_t& cpus, CpuTimes& times);

// The rule: of `allowed` CPUs, those that others' work leaves free, given
// the CPUs' busy time and this process's own CPU time over one window (both
// as CPUs kept busy on average), never below 0.
int free_of_others(int allowed, double busy_cpus, double own_cpus);

class CpuSetLoad {
 public:
  // The least window that gives a figure: the kernel counts in ticks of
  // 10 ms, so a shorter one would be off by a CPU or more.
  static constexpr std::chrono::milliseconds WINDOW{50};

  CpuSetLoad();
  // The CPUs of this process's set that others leave free, over the window
  // that ended at the last reading at least WINDOW after the one before;
  // none until such a window has passed, or when the times cannot be read.
  std::optional<int> free_cpus();

 private:
  struct Reading {
    std::chrono::steady_clock::time_point at;
    CpuTimes cpus;
    double own_seconds = 0;
  };
  bool read(Reading& reading) const;

  cpu_set_t allowed_{};
  int allowed_count_ = 0;
  bool readable_ = false;
  Reading last_{};
  std::optional<int> free_;
};

}  // namespace zorv
