// The stages of one map of seed 1, each timed on its own in the order a run
// makes them, and the whole map in-process. bench/run builds this file against
// the current tree and against the baseline, so both give the same table.
#include <benchmark/benchmark.h>

#include <string>

#include "generator/run.h"
#include "fort/fort.h"
#include "map/map.h"
#include "random/noise.h"
#include "random/rng.h"
#include "terrain/terrain.h"
#include "vegetation/vegetation.h"
#if __has_include("threads/threads.h")
#include "threads/threads.h"
#define ZORV_PIN_THREADS() zorv::place_worker_threads(zorv::automatic_thread_count())
#elif __has_include("app/threads.h")
#include "app/threads.h"
#include "bench_state.h"

using namespace zorv;
#define ZORV_PIN_THREADS() pin_worker_threads()
#else
#define ZORV_PIN_THREADS() (void)0
#endif

namespace {

constexpr uint32_t SEED = 1;
constexpr int TERRAIN_DRAWS = 23;

std::string output_path() {
  const char* folder = std::getenv("ZORV_BENCH_DIR");
  return std::string(folder ? folder : "/tmp") + "/zorv-stages-bench.vxl";
}

void seed_after_terrain() {
  bench_stream().rand_seed(SEED);
  for (int i = 0; i < TERRAIN_DRAWS; ++i) bench_stream().rand_u32();
}

void BM_generate_terrain(benchmark::State& state) {
  ZORV_PIN_THREADS();
  for (auto _ : state) {
    bench_stream().rand_seed(SEED);
    generate_terrain(bench_map(), bench_stream(), bench_fields());
  }
}

// Planting again over planted ground does the same work: every draw and
// every column run is the same.
void BM_plant_vegetation(benchmark::State& state) {
  ZORV_PIN_THREADS();
  bench_stream().rand_seed(SEED);
  generate_terrain(bench_map(), bench_stream(), bench_fields());
  for (auto _ : state) {
    state.PauseTiming();
    seed_after_terrain();
    state.ResumeTiming();
    plant_vegetation(bench_map(), bench_stream(), bench_fields());
  }
}

void BM_build_fort(benchmark::State& state) {
  ZORV_PIN_THREADS();
  generate_bench_map(SEED);
  for (auto _ : state) {
    bench_stream().rand_seed(SEED);
    build_fort(bench_map(), bench_stream());
  }
}

void BM_write_vxl(benchmark::State& state) {
  ZORV_PIN_THREADS();
  generate_bench_map(SEED);
  const std::string path = output_path();
  for (auto _ : state)
    if (!write_bench_map(path.c_str())) state.SkipWithError("cannot write the map");
}

void BM_whole_map(benchmark::State& state) {
  ZORV_PIN_THREADS();
  const std::string path = output_path();
  for (auto _ : state) {
    generate_bench_map(SEED);
    if (!write_bench_map(path.c_str())) state.SkipWithError("cannot write the map");
  }
}

}  // namespace

BENCHMARK(BM_generate_terrain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plant_vegetation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_build_fort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_write_vxl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_whole_map)->Unit(benchmark::kMillisecond);
