// Meshing seed 1's whole map with the library's mesher, on one core and on
// all, with and without corner occlusion; and the .glb export (chunked mesh
// and the file's bytes) on one core, merged and one quad per face. The
// counters give the triangles, and for the export the file's size.
#include <benchmark/benchmark.h>

#include <thread>

#include "export/export.h"
#include "zorv/generator.hpp"
#include "zorv/mesh.hpp"

using namespace zorv;

namespace {

const Map& seed_one() {
  static const Map map = generate(1);
  return map;
}

// range(0): threads (0 = all cores); range(1): occlusion.
void BM_MeshWholeMap(benchmark::State& state) {
  MeshOptions options;
  options.threads = int(state.range(0));
  options.ambient_occlusion = state.range(1) != 0;
  size_t triangles = 0;
  for (auto _ : state) {
    const Mesh mesh = mesh_map(seed_one(), options);
    triangles = mesh.triangle_count();
    benchmark::DoNotOptimize(mesh.indices.data());
  }
  state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_MeshWholeMap)
    ->Args({1, 0})->Args({0, 0})->Args({4, 0})->Args({1, 1})->Args({0, 1})
    ->ArgNames({"threads", "occlusion"})->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): merge.
void BM_ExportGlbOneCore(benchmark::State& state) {
  GlbOptions options;
  options.threads = 1;
  options.merge = state.range(0) != 0;
  GlbExport glb;
  for (auto _ : state) {
    glb = export_glb(seed_one(), options);
    benchmark::DoNotOptimize(glb.bytes.data());
  }
  state.counters["triangles"] = double(glb.triangles);
  state.counters["faces"] = double(glb.faces);
  state.counters["bytes"] = double(glb.bytes.size());
}
BENCHMARK(BM_ExportGlbOneCore)->Arg(1)->Arg(0)->ArgName("merge")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
