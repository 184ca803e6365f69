// Reading, checking and picturing a map of generated size: each should take
// well under 100 ms on one core.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "app/generate.h"
#include "map/map.h"
#include "picture/picture.h"
#include "random/random.h"
#include "vxl/vxl.h"
#include "vxl/vxl_check.h"

namespace zorv {

namespace {

// Until the stages draw real maps, rolling ground with scattered trees stands
// in for them, so that the file has a generated map's size and span mix.
void draw_stand_in_map() {
  for (int x = 0; x < MAP_SIZE_X; ++x)
    for (int y = 0; y < MAP_SIZE_Y; ++y) {
      const int top =
          20 + static_cast<int>(12 * std::sin(x / 37.0) * std::cos(y / 29.0) + 6 * std::sin((x + y) / 13.0));
      const uint32_t shade = static_cast<uint32_t>((x * 7 + y * 13 + top * 5) & 0x1f);
      fill_column(x, y, 0, top, 0x80305020u + (shade << 16) + (shade << 8));
      if (x % 6 == 3 && y % 6 == 3 && (x * 31 + y * 17) % 5 < 2) {
        fill_column(x, y, top + 1, top + 6, 0x80604020u);
        for (int dx = -2; dx <= 2; ++dx)
          for (int dy = -2; dy <= 2; ++dy) fill_column(x + dx, y + dy, top + 6, top + 9, 0x80208030u);
      }
    }
}

struct BenchMap {
  std::vector<uint8_t> file;
  VxlMap map;
};

const BenchMap& bench_map() {
  static const BenchMap kept = [] {
    rand_seed(1);
    generate_map();
    bool drawn = false;
    for (int cell = 0; cell < MAP_CELLS && !drawn; ++cell) drawn = solid_map[cell] != 0;
    if (!drawn) draw_stand_in_map();
    char path[] = "/tmp/zorv-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) close(fd);
    write_vxl(path);
    std::ifstream in(path, std::ios::binary);
    BenchMap made;
    made.file.assign(std::istreambuf_iterator<char>(in), {});
    std::remove(path);
    VxlFault fault;
    if (!vxl_decode(made.file.data(), made.file.size(), 512, 512, made.map, fault)) std::abort();
    return made;
  }();
  return kept;
}

void BM_Decode(benchmark::State& state) {
  const BenchMap& source = bench_map();
  for (auto _ : state) {
    VxlMap map;
    VxlFault fault;
    benchmark::DoNotOptimize(vxl_decode(source.file.data(), source.file.size(), 512, 512, map, fault));
  }
  state.counters["file_bytes"] = static_cast<double>(source.file.size());
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

void BM_DecodeAndCheck(benchmark::State& state) {
  const BenchMap& source = bench_map();
  for (auto _ : state) {
    VxlMap map;
    VxlFault fault;
    vxl_decode(source.file.data(), source.file.size(), 512, 512, map, fault);
    benchmark::DoNotOptimize(vxl_check(map).any());
  }
}
BENCHMARK(BM_DecodeAndCheck)->Unit(benchmark::kMillisecond);

void render_and_write(benchmark::State& state, Picture (*render)(const VxlMap&)) {
  const BenchMap& source = bench_map();
  char path[] = "/tmp/zorv-bench-XXXXXX";
  const int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(write_png(render(source.map), path, error));
  std::remove(path);
}

void BM_RenderTopPng(benchmark::State& state) { render_and_write(state, render_top_view); }
BENCHMARK(BM_RenderTopPng)->Unit(benchmark::kMillisecond);

void BM_RenderIsoPng(benchmark::State& state) { render_and_write(state, render_iso_view); }
BENCHMARK(BM_RenderIsoPng)->Unit(benchmark::kMillisecond);

void BM_RenderIso(benchmark::State& state) {
  const BenchMap& source = bench_map();
  for (auto _ : state) benchmark::DoNotOptimize(render_iso_view(source.map).rgb.data());
}
BENCHMARK(BM_RenderIso)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace zorv
