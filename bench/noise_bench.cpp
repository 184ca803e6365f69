// noise3 over the argument pattern of one terrain layer: px = x*f/512,
// py = y*f/512, a fixed z, wraps f, f, 0, one call per sample and one row
// per call (noise3_along_y: cells one at a time for low frequencies, across
// cells for high ones). Items per second are samples.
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

void BM_Noise3AlongYTerrainLayer(benchmark::State& state) {
  const int32_t f = static_cast<int32_t>(state.range(0));
  const float step = static_cast<float>(f / 512.0);
  float py[512];
  for (int y = 0; y < 512; ++y) py[y] = static_cast<float>(static_cast<double>(y) * step);
  NoiseAxisRow ys;
  noise_axis_row(py, 512, f, ys);
  const NoiseAxisPoint z = noise_axis_point(37.25f, 0);
  double row[512];
  for (auto _ : state) {
    for (int x = 0; x < 512; ++x) {
      noise3_along_y(noise_axis_point(static_cast<float>(static_cast<double>(x) * step), f), ys, z, row);
      benchmark::DoNotOptimize(row);
    }
  }
  state.SetItemsProcessed(state.iterations() * 512 * 512);
}

BENCHMARK(BM_Noise3AlongYTerrainLayer)->Arg(2)->Arg(16)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);
