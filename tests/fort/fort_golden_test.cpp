#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fort/fort.h"
#include "map/map.h"
#include "random/noise.h"
#include "random/rng.h"
#include "support/test_support.h"

using namespace zorv;

namespace {

struct FortOnlyCase {
  uint32_t seed;
  long long bytes;
  const char* sha256;
};

// The fort alone on an empty map, from a freshly seeded stream. Seed 16 has a
// first hall whose middle grid column is too narrow for a door.
const std::vector<FortOnlyCase> fort_only_cases = {
    {1, 1179428, "be57ad28f6db1af931482de6b229b677b03f21fa7e910e7247ae6bed94a3e22c"},
    {16, 1176244, "5b79b704d8fa288ef4754a04e92db0909770690d3f441cf2d058b9ad59a0286c"},
};

TEST(FortGolden, FortAloneOnAnEmptyMapMatchesItsFile) {
  TempDir dir;
  for (const FortOnlyCase& c : fort_only_cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    clear_map();
    test_stream().rand_seed(c.seed);
    build_fort(test_map(), test_stream());
    const std::string path = dir.file("fort.vxl");
    ASSERT_TRUE(write_test_map(path.c_str()));
    EXPECT_EQ(file_size(path), c.bytes);
    EXPECT_EQ(sha256_of_file(path), c.sha256);
  }
}

}  // namespace
