#include <benchmark/benchmark.h>

#include <cstdint>

#include "fort/fort.h"
#include "map/map.h"
#include "random/noise.h"
#include "random/rng.h"
#include "support/test_support.h"

using namespace zorv;

namespace {

// The whole fort on whatever the map holds: it reads nothing of the map, so
// earlier iterations do not change the work of later ones.
void BM_BuildFort(benchmark::State& state) {
  uint32_t seed = 1;
  for (auto _ : state) {
    test_stream().rand_seed(seed++);
    build_fort(test_map(), test_stream());
    benchmark::DoNotOptimize(test_map().solid_map()[map_index(450, 256, 5)]);
  }
}
BENCHMARK(BM_BuildFort)->Unit(benchmark::kMicrosecond);

}  // namespace
