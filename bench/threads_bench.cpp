// What a library call pays before its first parallel loop: finding the
// thread count from the load (a read of /proc/loadavg and the CPU mask) and
// the guard, which makes the calling thread's workers the first time and
// finds them there afterwards. Side by side with one thread, which skips it.
// And what each parallel loop costs beyond its work, by thread count.
#include <benchmark/benchmark.h>

#include <atomic>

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

// One parallel loop with next to no work, as a run's loops pay it on top of
// their rows: waking every worker and waiting for the last one. A run makes
// five such loops (placement, the terrain's two, the encoder's two).
void BM_empty_balanced_loop(benchmark::State& state) {
  const WorkerThreads threads(static_cast<int>(state.range(0)));
  std::atomic<int> sum{0};
  for (auto _ : state) for_each_index_balanced(128, 1, [&](int i) { sum.fetch_add(i, std::memory_order_relaxed); });
  benchmark::DoNotOptimize(sum.load());
  state.counters["threads"] = threads.count();
}
BENCHMARK(BM_empty_balanced_loop)->Arg(1)->Arg(2)->Arg(4)->Arg(6)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
