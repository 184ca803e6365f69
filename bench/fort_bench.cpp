#include <benchmark/benchmark.h>

#include <cstdint>

#include "fort/fort.h"
#include "map/map.h"
#include "random/noise.h"
#include "random/rng.h"
#include "bench_state.h"

using namespace zorv;

namespace {

// The whole fort on whatever the map holds: it reads nothing of the map, so
// earlier iterations do not change the work of later ones.
void BM_BuildFort(benchmark::State& state) {
  uint32_t seed = 1;
  for (auto _ : state) {
    bench_stream().rand_seed(seed++);
    build_fort(bench_map(), bench_stream());
    benchmark::DoNotOptimize(bench_map().solid(450, 256, 5));
  }
}
BENCHMARK(BM_BuildFort)->Unit(benchmark::kMicrosecond);

}  // namespace
