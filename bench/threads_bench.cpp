// What a library call pays before its first parallel loop: finding the
// thread count from the load (a read of /proc/loadavg and the CPU mask) and
// the guard, which makes the calling thread's workers the first time and
// finds them there afterwards. Side by side with one thread, which skips it.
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

}  // namespace
