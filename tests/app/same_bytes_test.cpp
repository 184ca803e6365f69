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

// Leaves its map in the shared test_map(). The mask-encoder test depends on this:
// plain_vxl_bytes() takes no map, so it must be called right after generate().
std::vector<uint8_t> generate(const SeedRun& run) {
  generate_test_map(run.seed, run.debug_regions);
  const VxlBytes bytes = encode_vxl_bytes(test_map());
  return std::vector<uint8_t>(bytes.data.get(), bytes.data.get() + bytes.size);
}

TEST(SameBytes, EveryThreadCountWritesTheSameMap) {
  const int all = omp_get_num_procs();
  for (const SeedRun& run : runs) {
    SCOPED_TRACE("seed " + std::to_string(run.seed));
    omp_set_num_threads(all);
    const std::vector<uint8_t> reference = generate(run);
    for (int threads : {1, 2, 3}) {
      omp_set_num_threads(threads);
      EXPECT_TRUE(generate(run) == reference) << threads << " threads";
    }
  }
  // The thread count outlives the test, so it is put back for the tests that follow. The loop uses
  // EXPECT, which does not return early, so this line is reached after a mismatch too.
  omp_set_num_threads(all);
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
