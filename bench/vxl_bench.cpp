// Reading, checking and picturing a map of generated size: each should take
// well under 100 ms on one core.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "picture/picture.h"
#include "vxl/vxl.h"
#include "vxl/vxl_check.h"
#include "zorv/generator.hpp"

namespace zorv {

namespace {

// One map in both forms: the decode benchmarks start from the bytes, the picture ones from the
// decoded map.
struct BenchMap {
  std::vector<uint8_t> file;
  VxlMap map;
};

// The map of seed 1, as its file and decoded.
const BenchMap& seed_one() {
  // Built on the first call and kept; callers fetch it before their loops, so generating and this
  // decode stay out of the timings.
  static const BenchMap kept = [] {
    BenchMap made;
    made.file = encode_vxl(generate(1));
    VxlFault fault;
    if (!vxl_decode(made.file.data(), made.file.size(), 512, 512, made.map, fault)) std::abort();
    return made;
  }();
  return kept;
}

void BM_Decode(benchmark::State& state) {
  const BenchMap& source = seed_one();
  for (auto _ : state) {
    // A new map each pass, so the time includes allocating its storage as a first read would.
    VxlMap map;
    VxlFault fault;
    benchmark::DoNotOptimize(vxl_decode(source.file.data(), source.file.size(), 512, 512, map, fault));
  }
  state.counters["file_bytes"] = static_cast<double>(source.file.size());
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

void BM_DecodeAndCheck(benchmark::State& state) {
  const BenchMap& source = seed_one();
  for (auto _ : state) {
    VxlMap map;
    VxlFault fault;
    // The result can be ignored: seed_one has already decoded these same bytes or aborted.
    // Subtracting BM_Decode's time leaves roughly the cost of the check.
    vxl_decode(source.file.data(), source.file.size(), 512, 512, map, fault);
    benchmark::DoNotOptimize(vxl_check(map).any());
  }
}
BENCHMARK(BM_DecodeAndCheck)->Unit(benchmark::kMillisecond);

void render_and_write(benchmark::State& state, Picture (*render)(const VxlMap&)) {
  const BenchMap& source = seed_one();
  char path[] = "/tmp/zorv-bench-XXXXXX";
  // mkstemp fills in the X's in place, so path must be a writable array. Only the unique name is
  // needed, as write_png takes a path, so the descriptor is closed at once.
  const int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  for (auto _ : state) benchmark::DoNotOptimize(write_png(render(source.map), path));
  std::remove(path);
}

void BM_RenderTopPng(benchmark::State& state) { render_and_write(state, render_top_view); }
BENCHMARK(BM_RenderTopPng)->Unit(benchmark::kMillisecond);

void BM_RenderIsoPng(benchmark::State& state) { render_and_write(state, render_iso_view); }
BENCHMARK(BM_RenderIsoPng)->Unit(benchmark::kMillisecond);

// Rendering alone: the gap to BM_RenderIsoPng is the cost of making and writing the PNG.
void BM_RenderIso(benchmark::State& state) {
  const BenchMap& source = seed_one();
  for (auto _ : state) benchmark::DoNotOptimize(render_iso_view(source.map).rgb.data());
}
BENCHMARK(BM_RenderIso)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace zorv
