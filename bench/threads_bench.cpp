// What a library call pays before its first parallel loop: finding the
// thread count from the load (a read of /proc/loadavg and the CPU mask) and,
// for more than one thread, counting the threads that can be made (making and
// joining them, with the address-space headroom reserved) under the
// process-wide lock, then starting the team. Side by side with one thread,
// which skips all of it.
#include <benchmark/benchmark.h>

#include "threads/thread_count.h"
#include "threads/worker_threads.h"

using namespace zorv;

namespace {

void BM_automatic_thread_count(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(automatic_thread_count());
}
BENCHMARK(BM_automatic_thread_count)->Unit(benchmark::kMicrosecond);

// A guard of N threads (0: the automatic count), as every generate_into makes one.
void BM_worker_threads_guard(benchmark::State& state) {
  const int share = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const WorkerThreads threads(share);
    benchmark::DoNotOptimize(threads.count());
  }
}
BENCHMARK(BM_worker_threads_guard)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The probe alone: making and joining N - 1 threads with 80 MiB kept free.
void BM_creatable_thread_count(benchmark::State& state) {
  const int wanted = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(creatable_thread_count(wanted, std::size_t(80) << 20));
}
BENCHMARK(BM_creatable_thread_count)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
