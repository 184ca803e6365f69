// noise3 over the argument pattern of one terrain layer: px = x*f/512,
// py = y*f/512, a fixed z, wraps f, f, 0. Items per second are noise3 calls.
#include <benchmark/benchmark.h>

#include "random/noise.h"
#include "random/rng.h"

using namespace zorv;

namespace {

void BM_Noise3TerrainLayer(benchmark::State& state) {
  const int32_t f = static_cast<int32_t>(state.range(0));
  const float step = static_cast<float>(f / 512.0);
  const float z = 37.25f;
  for (auto _ : state) {
    double sum = 0;
    for (int x = 0; x < 512; ++x) {
      const float px = static_cast<float>(static_cast<double>(x) * step);
      for (int y = 0; y < 512; ++y) sum += noise3(px, static_cast<float>(static_cast<double>(y) * step), z, f, f, 0);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 512 * 512);
}

}  // namespace

BENCHMARK(BM_Noise3TerrainLayer)->Arg(2)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);
