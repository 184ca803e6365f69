/*
 * Tests the height field from its helpers up to the whole terrain stage. Helpers such as
 * copy_shifted and blend_weight are compared with hand-computed values, and the noise layers with
 * direct noise3 calls. The later tests run the relief steps in stage order on the shared fields
 * and stream, where each step needs the heights and the stream position left by the one before.
 * The last test fixes how many draws the stage takes, since that decides where the next stage
 * starts in the stream.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <algorithm>
#include <cmath>
#include <vector>

#include "random/noise.h"
#include "random/rng.h"
#include "terrain/terrain.h"
#include "support/test_support.h"

using namespace zorv;

namespace {

// 1/9 and, below it, 5/6, both rounded to float and then written out in full as doubles. The
// double quotients differ in the later digits, which would break the exact comparisons.
constexpr double C9 = 0.111111111938953399658203125;
constexpr double NOISE_SCALE = 0.833333313465118408203125;

int entry(int x, int y) { return x * 512 + y; }

// Every entry gets a different value, and all of them are small enough for a float to hold
// exactly, so a value found in the wrong place tells where it came from.
void fill_with_entry_numbers(float* f) {
  for (int i = 0; i < FIELD_SIZE; ++i) f[i] = static_cast<float>(i);
}

TEST(Smoothstep, ClampsAndFollowsTheCubic) {
  struct Case {
    float a;
    double expected;
  };
  // The cubic is 3a² - 2a³: at 0.25 that is 0.1875 - 0.03125 = 0.15625. Quarters are exact in
  // binary, which allows comparison without a tolerance.
  const std::vector<Case> cases = {{-0.1f, 0}, {0, 0},      {0.25f, 0.15625}, {0.5f, 0.5},
                                   {0.75f, 0.84375}, {1, 1}, {1.5f, 1}};
  for (const Case& c : cases) EXPECT_EQ(smoothstep(c.a), c.expected) << "a = " << c.a;
}

TEST(CopyShifted, WrapsBothAxesModulo512) {
  // Static because each array takes a megabyte, too much to put several on the stack.
  static float src[FIELD_SIZE], dst[FIELD_SIZE], other[FIELD_SIZE];
  fill_with_entry_numbers(src);

  copy_shifted(dst, src, 0, 0);
  EXPECT_TRUE(std::equal(dst, dst + FIELD_SIZE, src)) << "no shift is a plain copy";

  copy_shifted(dst, src, 515, 0);
  copy_shifted(other, src, 3, 0);
  EXPECT_TRUE(std::equal(dst, dst + FIELD_SIZE, other)) << "515 acts as 3";

  struct Edge {
    uint32_t sx, sy;
    int x, y;            // entry of dst
    int from_x, from_y;  // entry of src it must hold
  };
  // Entry (x, y) of dst comes from (x + sx, y + sy) modulo 512. With sx = 3, x = 100 reads 103; a
  // shift of 0xFFFFFFFF is 511 modulo 512, so y = 0 reads 511.
  const std::vector<Edge> edges = {
      {1, 0, 511, 7, 0, 7},
      {0, 1, 7, 511, 7, 0},
      {0xFFFFFFFFu, 0, 0, 9, 511, 9},  // the largest shift is one step back
      {3, 0xFFFFFFFFu, 100, 0, 103, 511},
  };
  for (const Edge& e : edges) {
    copy_shifted(dst, src, e.sx, e.sy);
    EXPECT_EQ(dst[entry(e.x, e.y)], src[entry(e.from_x, e.from_y)]) << "sx " << e.sx << " sy " << e.sy;
  }
}

TEST(LimitMaximum, ScalesOnlyWhenTheMaximumIsAboveTheLimit) {
  static float f[FIELD_SIZE], before[FIELD_SIZE];
  // These values stay below 28.8, so entry 1234 alone decides the maximum.
  for (int i = 0; i < FIELD_SIZE; ++i) before[i] = static_cast<float>((i % 97) * 0.3);

  before[1234] = 32;
  std::copy_n(before, FIELD_SIZE, f);
  limit_maximum(f, 32);
  EXPECT_TRUE(std::equal(f, f + FIELD_SIZE, before)) << "a maximum of exactly 32 is left alone";

  // The factor becomes 32 / 64 = 0.5, which is exact in binary. The whole field is scaled, not
  // just the peak cut off, so every entry must be exactly half.
  before[1234] = 64;
  std::copy_n(before, FIELD_SIZE, f);
  limit_maximum(f, 32);
  for (int i = 0; i < FIELD_SIZE; ++i) ASSERT_EQ(f[i], before[i] / 2) << "entry " << i;
}

TEST(SubtractMinimum, BringsTheSmallestEntryToZero) {
  static float f[FIELD_SIZE];
  for (int i = 0; i < FIELD_SIZE; ++i) f[i] = static_cast<float>(3.25 + (i % 13));
  // The minimum sits in the last entry, so a scan that stops early misses it. Entry 0 then goes
  // from 3.25 to 3.25 + 2.5 = 5.75.
  f[FIELD_SIZE - 1] = -2.5f;
  subtract_minimum(f);
  EXPECT_EQ(f[FIELD_SIZE - 1], 0.0f);
  EXPECT_EQ(f[0], 5.75f);
}

TEST(FillNoiseField, SamplesTheNoiseOnTheWrappedLatticeAndMapsItIntoTheRange) {
  const float z = 17.25f;
  fill_noise_field(test_fields().layer_field, 2, 2, z, 0, 20);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {1, 3}, {100, 200}, {511, 511}, {256, 77}}) {
    const double n = noise3(static_cast<float>(x / 256.0), static_cast<float>(y / 256.0), z, 2, 2, 0);
    // Scales the noise, moves it from around 0 to around 0.5 and stretches it over the range: n =
    // 0 gives 0.5 * 20 + 0 = 10.
    const float expected = static_cast<float>(((n * NOISE_SCALE + 1) * 0.5) * 20.0 + 0);
    EXPECT_EQ(test_fields().layer_field[entry(x, y)], expected) << x << ", " << y;
  }
  // The layer continues across the map edge as seamlessly as inside it.
  fill_noise_field(test_fields().layer_field, 4, 4, z, -1, 1);
  // At frequency 4, x = 511 samples 3.992 and x = 0 samples 0, which a lattice of period 4 treats
  // as 4. The two are just 1/128 apart, as any neighbours are.
  EXPECT_LT(std::fabs(test_fields().layer_field[entry(511, 40)] - test_fields().layer_field[entry(0, 40)]), 0.1);
}

// Every layer the terrain lays, bit for bit against one noise3 call per
// column: the layers are computed a row at a time and on many threads.
TEST(FillNoiseField, EveryTerrainLayerEqualsOneNoiseCallPerColumn) {
  struct Layer {
    int32_t f;
    float lo, hi, z;
  };
  const std::vector<Layer> layers = {
      {2, 0, 20, 0.0f},        {4, 0, 8, 63.99f},      {8, 0, 12, 12.5f},       {16, 0, 12, 64.0f},
      {32, 0, 6, 31.0078f},    {8, 0, 10, 5.0f},       {16, 0, 6, 44.4f},       {32, 0, 4, 0.001f},
      {16, -1, 1, 19.19f},     {32, 0, 1, 7.77f},      {128, -1, 0, 50.5f},     {32, 0, 1, 2.0f},
      {128, 0, 0.2f, 60.06f},  {256, 0, 1.0f / 12.0f, 33.3f},
  };
  static float expected[FIELD_SIZE];
  for (const Layer& layer : layers) {
    SCOPED_TRACE("frequency " + std::to_string(layer.f));
    fill_noise_field(test_fields().layer_field, layer.f, layer.f, layer.z, layer.lo, layer.hi);
    const float step = static_cast<float>(layer.f / 512.0);
    const double range = static_cast<float>(static_cast<double>(layer.hi) - layer.lo);
    for (int x = 0; x < 512; ++x)
      for (int y = 0; y < 512; ++y) {
        const double n = noise3(static_cast<float>(x * static_cast<double>(step)),
                                static_cast<float>(y * static_cast<double>(step)), layer.z, layer.f, layer.f, 0);
        expected[entry(x, y)] = static_cast<float>(((n * NOISE_SCALE + 1) * 0.5) * range + layer.lo);
      }
    // Comparing bytes also tells 0.0 from -0.0, which a float comparison takes as equal.
    EXPECT_EQ(std::memcmp(test_fields().layer_field, expected, sizeof expected), 0);
  }
}

TEST(BlendWeight, FollowsTheProfileInNinths) {
  struct Case {
    int x;
    double ninths;
  };
  // The weight runs straight between the listed points and closes across the map edge: from 7 at x
  // = 480 it falls by 5 over 32 columns, so x = 511 has 7 - 5 * 31 / 32 = 2.15625 and x = 512
  // would have the 2 of x = 0.
  const std::vector<Case> cases = {{0, 2},   {32, 1},  {64, 0},  {100, 0}, {160, 0}, {192, 2},
                                   {256, 5}, {320, 9}, {416, 9}, {448, 8}, {480, 7}, {511, 2.15625}};
  for (const Case& c : cases) EXPECT_EQ(blend_weight(c.x), c.ninths * C9) << "x = " << c.x;
}

TEST(TerrainSteps, ReliefsAfterSettlingAndBlending) {
  static float first[FIELD_SIZE], second[FIELD_SIZE];
  test_stream().rand_seed(7);
  discard_first_draw(test_stream());
  lay_first_relief(test_fields(), test_stream());
  stack_octaves(test_fields(), test_stream());
  lay_second_relief(test_fields(), test_stream());
  settle_reliefs(test_fields());
  EXPECT_EQ(*std::min_element(test_fields().terrain_height, test_fields().terrain_height + FIELD_SIZE), 0.0f);
  EXPECT_EQ(*std::min_element(test_fields().aux_field, test_fields().aux_field + FIELD_SIZE), 0.0f);
  EXPECT_LE(*std::max_element(test_fields().terrain_height, test_fields().terrain_height + FIELD_SIZE), 32.0f);

  // blend_relief overwrites terrain_height, so both reliefs are copied before it runs.
  std::copy_n(test_fields().terrain_height, FIELD_SIZE, first);
  std::copy_n(test_fields().aux_field, FIELD_SIZE, second);
  blend_relief(test_fields());
  for (int y = 0; y < 512; ++y) {
    // The blend weight is 0 at x = 100, which leaves the first relief plus the constant 1.5.
    const int i = entry(100, y);
    ASSERT_EQ(test_fields().terrain_height[i], static_cast<float>(first[i] + 1.5)) << "only the first relief at x = 100";
    const int j = entry(352, y);
    const double h = first[j], a = second[j];
    // The weight is 9 ninths here, but 9 * C9 is slightly more than 1 because C9 is a rounded
    // ninth. The result is therefore compared exactly with the formula, and with the second relief
    // itself only within a tolerance.
    ASSERT_EQ(test_fields().terrain_height[j], static_cast<float>((a - h) * (9 * C9) + h + 1.5));
    ASSERT_NEAR(test_fields().terrain_height[j], second[j] + 1.5, 1e-4) << "practically only the second relief at x = 352";
  }
}

TEST(TerrainStage, TheFirstDrawHasNoEffectAndTheFirstLayerTakesTheSecond) {
  test_stream().rand_seed(99);
  test_stream().rand_u32();
  // The second draw, times 64, is the z at which the first layer cuts through the noise.
  const float z = static_cast<float>(test_stream().rand_float() * 64);
  fill_noise_field(test_fields().layer_field, 2, 2, z, 0, 20);

  test_stream().rand_seed(99);
  discard_first_draw(test_stream());
  lay_first_relief(test_fields(), test_stream());
  EXPECT_TRUE(std::equal(test_fields().terrain_height, test_fields().terrain_height + FIELD_SIZE, test_fields().layer_field));
}

TEST(TerrainStage, MakesExactly23DrawsWhateverTheSeed) {
  for (uint32_t seed : {0u, 1u, 12345u, 0xFFFFFFFFu, 0x80000000u}) {
    test_stream().rand_seed(seed);
    std::vector<uint32_t> stream(30);
    for (uint32_t& word : stream) word = test_stream().rand_u32();

    // Seeding again returns to the start of the sequence just recorded and restarts the draw
    // count.
    test_stream().rand_seed(seed);
    generate_terrain(test_map(), test_stream(), test_fields());
    EXPECT_EQ(test_stream().draws_since_seed(), 23u) << "seed " << seed;
    // Index 23 is the 24th word. This checks the stream's real position, apart from what its
    // counter reports.
    EXPECT_EQ(test_stream().rand_u32(), stream[23]) << "the next stage starts at draw 24, seed " << seed;
  }
}

}  // namespace
