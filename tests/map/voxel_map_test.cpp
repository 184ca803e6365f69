#include <gtest/gtest.h>

#include "map/map.h"
#include "support/test_support.h"

TEST(FillColumn, SetsAnInclusiveRunAndNothingElse) {
  clear_map();
  fill_column(3, 4, 0, 10, 0x80604020u);
  const int base = 3 * 32768 + 4 * 64;
  for (int z = 0; z <= 10; ++z) {
    EXPECT_EQ(solid_map[base + z], 1);
    EXPECT_EQ(color_map[base + z], 0x80604020u);
  }
  for (int z = 11; z < 64; ++z) EXPECT_EQ(solid_map[base + z], 0);
}
