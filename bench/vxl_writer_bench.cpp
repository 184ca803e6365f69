// The writer on an empty map and on a map of varied columns (terrain-like
// ground with overhangs and caves), written to a file in the temporary folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "map/map.h"
#include "bench_state.h"

using namespace zorv;

namespace {

void fill_varied_map() {
  // The map is shared and fill_column changes only the voxels it is given, so leftovers from an
  // earlier benchmark would otherwise remain.
  bench_map().clear();
  for (int x = 0; x < MAP_SIZE_X; ++x)
    for (int y = 0; y < MAP_SIZE_Y; ++y) {
      // A hash of the coordinates alone, so every run writes the same map; the unsigned arithmetic
      // wraps by definition.
      uint32_t h = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 2246822519u;
      h ^= h >> 15;
      h *= 2246822519u;
      h ^= h >> 13;
      const int ground = static_cast<int>(h % 48);
      bench_map().fill_column(x, y, 0, ground, 0x80000000u | (h & 0xffffffu));
      // Bit 24 gives some columns a floating slab 1 to 8 voxels thick, above two voxels of air.
      // With the highest ground, 47, it spans at most 50 to 57, still below the height of 64.
      if (h & 0x1000000u) bench_map().fill_column(x, y, ground + 3, ground + 3 + static_cast<int>((h >> 25) % 8), 0x80ff8800u);
    }
}

void write_map(benchmark::State& state) {
  const std::string path = (std::filesystem::temp_directory_path() / "zorv-bench-map.vxl").string();
  for (auto _ : state) {
    if (!write_bench_map(path.c_str())) state.SkipWithError("write failed");
  }
  std::remove(path.c_str());
}

void BM_WriteEmptyMap(benchmark::State& state) {
  bench_map().clear();
  write_map(state);
}

void BM_WriteVariedMap(benchmark::State& state) {
  fill_varied_map();
  write_map(state);
}

BENCHMARK(BM_WriteEmptyMap)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_WriteVariedMap)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
