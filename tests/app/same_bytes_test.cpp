// The map of a seed is the same bytes however the work is split: every thread
// count, and the column-mask encoder against the per-voxel one.
#include <gtest/gtest.h>
#include <omp.h>

#include <cstdlib>
#include <vector>

#include "generator/run.h"
#include "map/map.h"
#include "map/vxl_encoder.h"
#include "random/noise.h"
#include "random/rng.h"
#include "support/test_support.h"

using namespace zorv;

namespace {

struct SeedRun {
  uint32_t seed;
  int debug_regions;
};

// Seed 7 runs with debug_regions set, so both comparisons also cover a map made with that flag on.
const std::vector<SeedRun> runs = {{1, 0}, {16, 0}, {7, 1}};

// The map on exactly `threads` threads (the automatic count would take
// fewer on a busy machine, and every count would then be one).
std::vector<uint8_t> generate(const SeedRun& run, int threads = 0) {
  test_stream().rand_seed(run.seed);
  Options options;
  options.start_regions = run.debug_regions != 0;
  options.threads = threads;
  generate_map(test_map(), test_stream(), test_fields(), options);
  const VxlBytes bytes = encode_vxl_bytes(test_map());
  return std::vector<uint8_t>(bytes.data.get(), bytes.data.get() + bytes.size);
}

TEST(SameBytes, EveryThreadCountWritesTheSameMap) {
  const int before = omp_get_max_threads();
  const int all = omp_get_num_procs();
  omp_set_num_threads(all);
  for (const SeedRun& run : runs) {
    SCOPED_TRACE("seed " + std::to_string(run.seed));
    const std::vector<uint8_t> reference = generate(run, 1);
    for (int threads : {2, 3, all}) EXPECT_TRUE(generate(run, threads) == reference) << threads << " threads";
  }
  omp_set_num_threads(before);
}

TEST(SameBytes, MaskEncoderMatchesThePerVoxelEncoderOnWholeMaps) {
  for (const SeedRun& run : runs) {
    SCOPED_TRACE("seed " + std::to_string(run.seed));
    const std::vector<uint8_t> fast = generate(run);
    EXPECT_TRUE(fast == plain_vxl_bytes());
  }
}

// Overhangs, caves, floating runs and hidden runs in every column, edges included.
TEST(SameBytes, MaskEncoderMatchesThePerVoxelEncoderOnARaggedMap) {
  // The map is shared between tests, so whatever an earlier one left must go first.
  clear_map();
  std::srand(5);
  for (int x = 0; x < MAP_SIZE_X; ++x)
    for (int y = 0; y < MAP_SIZE_Y; ++y) {
      test_map().fill_column(x, y, 0, std::rand() % 64, 0x80000000u | static_cast<uint32_t>(std::rand() & 0xffffff));
      // Both bounds are drawn independently, so the second can be smaller than the first.
      if (std::rand() % 3 == 0) test_map().fill_column(x, y, std::rand() % 64, std::rand() % 64, std::rand() % 2 ? 0 : 0x80123456u);
    }
  const VxlBytes bytes = encode_vxl_bytes(test_map());
  EXPECT_TRUE(std::vector<uint8_t>(bytes.data.get(), bytes.data.get() + bytes.size) == plain_vxl_bytes());
}

}  // namespace
