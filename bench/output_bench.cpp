// What the safe output's flushes cost per map: a map-sized file written
// through it (unnamed file, fsync, rename, fsync of the folder) beside the
// same bytes written the way that skips both flushes (named temporary file,
// rename). The folder is ZORV_BENCH_FOLDER, else the system's temporary
// folder: the figures belong to its disk. Compare side by side with
//   output_bench --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "output/output_file.h"

namespace {

constexpr size_t MAP_BYTES = 2530000;  // a typical map of the generator

std::string bench_folder() {
  const char* folder = std::getenv("ZORV_BENCH_FOLDER");
  return folder ? folder : std::filesystem::temp_directory_path().string();
}

const std::vector<std::uint8_t>& map_sized_bytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> b(MAP_BYTES);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    return b;
  }();
  return bytes;
}

void BM_SafeOutputWithFlushes(benchmark::State& state) {
  const std::string path = bench_folder() + "/zorv-bench-output.vxl";
  for (auto _ : state)
    if (zorv::write_output_file(path, map_sized_bytes())) state.SkipWithError("write failed");
  std::remove(path.c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MAP_BYTES));
}

void BM_RenameWithoutFlushes(benchmark::State& state) {
  const std::string path = bench_folder() + "/zorv-bench-output.vxl";
  const std::vector<std::uint8_t>& bytes = map_sized_bytes();
  for (auto _ : state) {
    std::string name = bench_folder() + "/.zorvgen-XXXXXX";
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || close(fd) != 0 ||
        std::rename(name.c_str(), path.c_str()) != 0)
      state.SkipWithError("write failed");
  }
  std::remove(path.c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MAP_BYTES));
}

}  // namespace

BENCHMARK(BM_SafeOutputWithFlushes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenameWithoutFlushes)->Unit(benchmark::kMillisecond)->UseRealTime();
