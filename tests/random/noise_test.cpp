#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "random/noise.h"
#include "random/rng.h"

using namespace zorv;

namespace {

struct NoiseCase {
  float x, y, z;
  int32_t wrap_x, wrap_y, wrap_z;
  double expected;
};

double noise_of(const NoiseCase& c) { return noise3(c.x, c.y, c.z, c.wrap_x, c.wrap_y, c.wrap_z); }

// The noise with the lattice indices of every axis used as they are, for
// coordinates in [0, 256): the table's doubling keeps each lookup inside it.
// Written corner by corner so that it shares no index arithmetic with noise3.
double unmasked_noise3(float x, float y, float z) {
  const float coordinate[3] = {x, y, z};
  int32_t cell[3];
  float near_offset[3], far_offset[3], weight[3];
  for (int axis = 0; axis < 3; ++axis) {
    cell[axis] = static_cast<int32_t>(std::floor(static_cast<double>(coordinate[axis])));
    near_offset[axis] = static_cast<float>(static_cast<double>(coordinate[axis]) - cell[axis]);
    far_offset[axis] = static_cast<float>(near_offset[axis] - 1.0);
    weight[axis] = static_cast<float>(noise_fade(near_offset[axis]));
  }
  float corner[2][2][2];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) {
        const int32_t hash = noise_perm[noise_perm[noise_perm[cell[0] + i] + cell[1] + j] + cell[2] + k];
        corner[i][j][k] = static_cast<float>(noise_grad(hash, i ? far_offset[0] : near_offset[0],
                                                        j ? far_offset[1] : near_offset[1],
                                                        k ? far_offset[2] : near_offset[2]));
      }
  float along_x[2][2];
  for (int j = 0; j < 2; ++j)
    for (int k = 0; k < 2; ++k)
      along_x[j][k] = static_cast<float>(noise_lerp(corner[0][j][k], corner[1][j][k], weight[0]));
  float along_y[2];
  for (int k = 0; k < 2; ++k) along_y[k] = static_cast<float>(noise_lerp(along_x[0][k], along_x[1][k], weight[1]));
  return noise_lerp(along_y[0], along_y[1], weight[2]);
}

}  // namespace

TEST(NoisePerm, FixedFirstHalfAndRepeatedSecondHalf) {
  EXPECT_EQ(noise_perm[0], 23);
  EXPECT_EQ(noise_perm[15], 123);
  EXPECT_EQ(noise_perm[225], 255);
  EXPECT_EQ(noise_perm[226], 0);
  EXPECT_EQ(noise_perm[255], 5);
  std::vector<int32_t> first_half(noise_perm.begin(), noise_perm.begin() + 256);
  std::sort(first_half.begin(), first_half.end());
  for (int i = 0; i < 256; ++i) EXPECT_EQ(first_half[i], i);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(noise_perm[i + 256], noise_perm[i]) << i;
}

TEST(NoiseGrad, SixteenGradientsByTheLowFourBits) {
  // Offsets 1, 2, 4 make every row's sum tell the rows apart.
  const double expected[16] = {3, 1, -1, -3, 5, 3, -3, -5, 6, 2, -2, -6, 3, 1, 6, -2};
  for (int hash = 0; hash < 16; ++hash) {
    EXPECT_EQ(noise_grad(hash, 1, 2, 4), expected[hash]) << hash;
    EXPECT_EQ(noise_grad(hash + 16 * 7, 1, 2, 4), expected[hash]) << hash;
  }
}

TEST(NoiseGrad, SumsInDouble) {
  // 1 + 2^-24 is no float: the sum must not be narrowed.
  EXPECT_EQ(noise_grad(0, 1.0f, 0x1p-24f, 0.0f), 1.0 + 0x1p-24);
}

TEST(NoiseLerp, ResultStaysDouble) {
  EXPECT_EQ(noise_lerp(1.0f, 1.0f + 0x1p-23f, 0.5f), 1.0 + 0x1p-24);
  EXPECT_EQ(noise_lerp(-2.0f, 2.0f, 0.25f), -1.0);
}

TEST(NoiseFade, EndsAndMiddle) {
  EXPECT_EQ(noise_fade(0.0f), 0.0);
  EXPECT_EQ(noise_fade(0.5f), 0.5);
  EXPECT_EQ(noise_fade(1.0f), 1.0);
}

TEST(Noise3, ZeroAtEveryLatticePoint) {
  const std::vector<NoiseCase> cases = {
      {1, 2, 3, 0, 0, 0, 0},      {0, 0, 0, 2, 2, 0, 0},        {5, 7, 64, 8, 8, 0, 0},
      {-3, -1, 2, 4, 4, 0, 0},    {255, 255, 255, 0, 0, 0, 0},  {300, -20, 12, 256, 256, 0, 0},
      {511, 511, 0, 512, 512, 0, 0}, {17, 33, 40, 16, 16, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(noise_of(c), 0.0) << c.x << " " << c.y << " " << c.z;
}

TEST(Noise3, WorkedValues) {
  const double shifted = -0.4620661735534668;
  const std::vector<NoiseCase> cases = {
      {0.5f, 0.5f, 0.5f, 0, 0, 0, -0.375},
      {0.25f, 0.75f, 10.5f, 2, 2, 0, shifted},
      // Whole multiples of the wrap keep the fractions exactly.
      {2.25f, 0.75f, 10.5f, 2, 2, 0, shifted},
      {-1.75f, 0.75f, 10.5f, 2, 2, 0, shifted},
      {0.25f, 4.75f, 10.5f, 2, 2, 0, shifted},
  };
  for (const auto& c : cases) EXPECT_EQ(noise_of(c), c.expected) << c.x << " " << c.y << " " << c.z;
}

TEST(Noise3, WrapAbove256ActsAs256) {
  EXPECT_EQ(noise3(256.5f, 0.5f, 0.5f, 512, 512, 0), noise3(0.5f, 0.5f, 0.5f, 512, 512, 0));
  EXPECT_EQ(noise3(0.5f, 300.25f, 0.5f, 1000, 1000, 0), noise3(0.5f, 44.25f, 0.5f, 256, 256, 0));
}

TEST(Noise3, ShiftByTheWrapMovesTheFloatFraction) {
  // 3.7f and 7.7f have the fractions 0.70000005 and 0.6999998.
  const double a = noise3(3.7f, 1.2f, 0.3f, 4, 4, 0);
  const double b = noise3(7.7f, -2.8f, 0.3f, 4, 4, 0);
  EXPECT_NE(a, b);
  EXPECT_NEAR(a, b, 1e-6);
}

// With a wrap of 0 the lattice index is reduced with & 255: inside [0, 256)
// that agrees with the unreduced index, including the cell 255..256 whose far
// corner is index 256.
TEST(Noise3, WrapZeroAgreesWithUnmaskedIndicesInsideTheTable) {
  for (float a = 0.0f; a < 256.0f; a += 0.8125f) {
    for (float b : {0.0f, 0.375f, 17.6f, 128.5f, 254.9f, 255.5f, 255.96875f}) {
      ASSERT_EQ(noise3(a, b, b, 0, 0, 0), unmasked_noise3(a, b, b)) << a << " " << b;
      ASSERT_EQ(noise3(b, a, b, 0, 0, 0), unmasked_noise3(b, a, b)) << a << " " << b;
      ASSERT_EQ(noise3(b, b, a, 0, 0, 0), unmasked_noise3(b, b, a)) << a << " " << b;
    }
  }
}

// Outside [0, 256) a wrap of 0 repeats every 256 units instead of reading
// outside the table (the dyadic fractions survive the shift exactly).
TEST(Noise3, WrapZeroOutsideTheTableRepeatsEvery256) {
  const std::vector<float> inside = {0.5f, 44.25f, 255.75f, 3.125f};
  for (float v : inside) {
    EXPECT_EQ(noise3(1.5f, 2.5f, v + 256.0f, 4, 4, 0), noise3(1.5f, 2.5f, v, 4, 4, 0)) << v;
    EXPECT_EQ(noise3(1.5f, 2.5f, v - 256.0f, 4, 4, 0), noise3(1.5f, 2.5f, v, 4, 4, 0)) << v;
    EXPECT_EQ(noise3(v + 512.0f, v, 0.5f, 0, 0, 0), noise3(v, v, 0.5f, 0, 0, 0)) << v;
  }
}

TEST(Noise3, MagnitudeStaysWithinTwo) {
  double largest = 0;
  for (int32_t wrap : {0, 2, 4, 16, 256}) {
    for (float x = -9.0f; x < 9.0f; x += 0.0625f + 0.001f)
      for (float y = -9.0f; y < 9.0f; y += 0.125f + 0.003f)
        for (float z = 0.0f; z < 5.0f; z += 0.25f + 0.007f) {
          const double n = noise3(x, y, z, wrap, wrap, 0);
          largest = std::max(largest, std::fabs(n));
        }
  }
  EXPECT_LE(largest, 2.0);
  EXPECT_GT(largest, 0.5);  // the sample does reach well away from zero
}
