// Exports of a generated 512 x 512 map and the imports back, on one core (the
// export code runs no threads): each is meant to stay under 200 ms.
#include <benchmark/benchmark.h>

#include "export/export.h"
#include "vxl/vxl.h"
#include "zorv/generator.hpp"

using namespace zorv;

namespace {

const VxlMap& seed_one() {
  static const VxlMap map = [] {
    const std::vector<uint8_t> bytes = encode_vxl(generate(1));
    VxlMap decoded;
    VxlFault fault;
    if (!vxl_decode(bytes.data(), bytes.size(), 512, 512, decoded, fault)) std::abort();
    return decoded;
  }();
  return map;
}

void BM_ExportVox(benchmark::State& state) {
  const VxlMap& map = seed_one();
  for (auto _ : state) benchmark::DoNotOptimize(zorv::export_vox(map, state.range(0) != 0).bytes.data());
}
BENCHMARK(BM_ExportVox)->Arg(0)->Arg(1)->ArgName("surface")->Unit(benchmark::kMillisecond);

void BM_ExportHeightmapPng(benchmark::State& state) {
  const VxlMap& map = seed_one();
  for (auto _ : state) benchmark::DoNotOptimize(zorv::heightmap_png(map).data());
}
BENCHMARK(BM_ExportHeightmapPng)->Unit(benchmark::kMillisecond);

void BM_ExportColourMapPng(benchmark::State& state) {
  const VxlMap& map = seed_one();
  for (auto _ : state) benchmark::DoNotOptimize(zorv::colour_map_png(map).data());
}
BENCHMARK(BM_ExportColourMapPng)->Unit(benchmark::kMillisecond);

void BM_ExportServerTxt(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(zorv::server_txt("seed one", 1).data());
}
BENCHMARK(BM_ExportServerTxt)->Unit(benchmark::kMicrosecond);

// From the two PNG files' bytes to the VXL file's bytes.
void BM_ImportHeightmapAndColours(benchmark::State& state) {
  const std::vector<uint8_t> heightmap = zorv::heightmap_png(seed_one());
  const std::vector<uint8_t> colour_map = zorv::colour_map_png(seed_one());
  for (auto _ : state) {
    std::vector<uint8_t> heights;
    std::vector<uint32_t> colours;
    std::string error;
    if (!zorv::read_heightmap_png(heightmap, heights, error) || !zorv::read_colour_map_png(colour_map, colours, error))
      std::abort();
    benchmark::DoNotOptimize(zorv::encode_imported_map(zorv::map_from_heights(heights, &colours)).data());
  }
}
BENCHMARK(BM_ImportHeightmapAndColours)->Unit(benchmark::kMillisecond);

// From the .vox file's bytes (every solid voxel) to the VXL file's bytes.
void BM_ImportVox(benchmark::State& state) {
  const std::vector<uint8_t> vox = zorv::export_vox(seed_one(), false).bytes;
  for (auto _ : state) {
    zorv::VoxWorld world;
    VxlMap map;
    std::string error;
    if (!zorv::read_vox(vox, world, error) || !zorv::map_from_vox(world, map, error)) std::abort();
    benchmark::DoNotOptimize(zorv::encode_imported_map(map).data());
  }
}
BENCHMARK(BM_ImportVox)->Unit(benchmark::kMillisecond);

}  // namespace
