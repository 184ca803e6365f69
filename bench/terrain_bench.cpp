/*
 * Times one noise layer at several frequencies, then the whole terrain stage, both working in the
 * benchmark program's shared fields.
 */
#include <benchmark/benchmark.h>

#include "random/noise.h"
#include "random/rng.h"
#include "terrain/terrain.h"
#include "bench_state.h"

using namespace zorv;

namespace {

// One layer at the lowest and at the highest frequency the stage uses.
void BM_fill_noise_field(benchmark::State& state) {
  const int32_t frequency = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    fill_noise_field(bench_fields().layer_field, frequency, frequency, 17.25f, 0, 1);
    // The results stay in long-lived fields that nothing here reads, so this makes the compiler
    // treat the writes as observed.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * FIELD_SIZE);
}
BENCHMARK(BM_fill_noise_field)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_generate_terrain(benchmark::State& state) {
  for (auto _ : state) {
    // Reseeding in every pass repeats the same draws, so all iterations time the same terrain.
    bench_stream().rand_seed(1);
    generate_terrain(bench_map(), bench_stream(), bench_fields());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_generate_terrain)->Unit(benchmark::kMillisecond);

}  // namespace
