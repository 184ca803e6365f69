// The C++ call behind the Python package's generate_vxl: a map and its VXL
// bytes. bench/python times it side by side with the Python call.
#include <benchmark/benchmark.h>

#include "zorv/zorv.hpp"

static void BM_generate_vxl(benchmark::State& state) {
  zorv::Options options;
  options.threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<std::uint8_t> bytes = zorv::encode_vxl(zorv::generate(1, options));
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_generate_vxl)->ArgName("threads")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
