// plant_vegetation over a fixed synthetic terrain: gentle waves with ground
// between 2 and 40, so every outcome of a grid point occurs.
#include <benchmark/benchmark.h>

#include <cmath>

#include "random/noise.h"
#include "random/rng.h"
#include "terrain/terrain.h"
#include "vegetation/vegetation.h"
#include "bench_state.h"

using namespace zorv;

namespace {

void make_rolling_terrain() {
  for (int x = 0; x < MAP_SIZE_X; ++x)
    for (int y = 0; y < MAP_SIZE_Y; ++y) {
      const double h = 20 + 18 * std::sin(x / 23.0) * std::cos(y / 31.0) + 3 * std::sin(y / 3.0);
      bench_fields().terrain_height[x * MAP_SIZE_Y + y] = static_cast<float>(h);
      bench_fields().ground_height[x * MAP_SIZE_Y + y] = h > 0 ? static_cast<int32_t>(h) : 0;
    }
}

void BM_PlantVegetation(benchmark::State& state) {
  make_rolling_terrain();
  for (auto _ : state) {
    bench_stream().rand_seed(1);
    plant_vegetation(bench_map(), bench_stream(), bench_fields());
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_PlantVegetation)->Unit(benchmark::kMicrosecond);
