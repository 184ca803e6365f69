// The stages of one map of seed 1, each timed on its own in the order a run
// makes them, and the whole map in-process. bench/run builds this file against
// the current tree and against the baseline, so both give the same table.
#include <benchmark/benchmark.h>

#include <string>

// Built against trees of both shapes: the generator as a library (a map, a
// stream and fields as objects) and the earlier one on global arrays.
#if __has_include("generator/run.h")
#include "bench_state.h"
#include "fort/fort.h"
#include "threads/executable_threads.h"
#include "threads/thread_count.h"
#include "vegetation/vegetation.h"

namespace stages {
inline void pin_threads() { zorv::place_worker_threads(zorv::automatic_thread_count()); }
inline void seed(uint32_t value) { bench_stream().rand_seed(value); }
inline void draw() { bench_stream().rand_u32(); }
inline void terrain() { zorv::generate_terrain(bench_map(), bench_stream(), bench_fields()); }
inline void vegetation() { zorv::plant_vegetation(bench_map(), bench_stream(), bench_fields()); }
inline void fort() { zorv::build_fort(bench_map(), bench_stream()); }
inline void whole_map(uint32_t value) { generate_bench_map(value); }
inline bool write(const std::string& path) { return write_bench_map(path); }
}  // namespace stages
#else
#include "app/generate.h"
#include "fort/fort.h"
#include "map/map.h"
#include "random/random.h"
#include "terrain/terrain.h"
#include "vegetation/vegetation.h"
#if __has_include("app/threads.h")
#include "app/threads.h"
#define ZORV_PIN_THREADS() pin_worker_threads()
#else
#define ZORV_PIN_THREADS() (void)0
#endif

namespace stages {
inline void pin_threads() { ZORV_PIN_THREADS(); }
inline void seed(uint32_t value) { rand_seed(value); }
inline void draw() { rand_u32(); }
inline void terrain() { generate_terrain(); }
inline void vegetation() { plant_vegetation(); }
inline void fort() { build_fort(); }
inline void whole_map(uint32_t value) {
  rand_seed(value);
  generate_map();
}
inline bool write(const std::string& path) { return write_vxl(path.c_str()); }
}  // namespace stages
#endif

namespace {

constexpr uint32_t SEED = 1;
constexpr int TERRAIN_DRAWS = 23;

std::string output_path() {
  const char* folder = std::getenv("ZORV_BENCH_DIR");
  return std::string(folder ? folder : "/tmp") + "/zorv-stages-bench.vxl";
}

void seed_after_terrain() {
  stages::seed(SEED);
  for (int i = 0; i < TERRAIN_DRAWS; ++i) stages::draw();
}

void BM_generate_terrain(benchmark::State& state) {
  stages::pin_threads();
  for (auto _ : state) {
    stages::seed(SEED);
    stages::terrain();
  }
}

// Planting again over planted ground does the same work: every draw and
// every column run is the same.
void BM_plant_vegetation(benchmark::State& state) {
  stages::pin_threads();
  stages::seed(SEED);
  stages::terrain();
  for (auto _ : state) {
    state.PauseTiming();
    seed_after_terrain();
    state.ResumeTiming();
    stages::vegetation();
  }
}

void BM_build_fort(benchmark::State& state) {
  stages::pin_threads();
  stages::whole_map(SEED);
  for (auto _ : state) {
    stages::seed(SEED);
    stages::fort();
  }
}

void BM_write_vxl(benchmark::State& state) {
  stages::pin_threads();
  stages::whole_map(SEED);
  const std::string path = output_path();
  for (auto _ : state)
    if (!stages::write(path)) state.SkipWithError("cannot write the map");
}

void BM_whole_map(benchmark::State& state) {
  stages::pin_threads();
  const std::string path = output_path();
  for (auto _ : state) {
    stages::whole_map(SEED);
    if (!stages::write(path)) state.SkipWithError("cannot write the map");
  }
}

}  // namespace

BENCHMARK(BM_generate_terrain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plant_vegetation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_build_fort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_write_vxl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_whole_map)->Unit(benchmark::kMillisecond);
