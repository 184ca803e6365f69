// Rows of noise samples that share x and z: the same values as one noise3
// call per sample, for every lattice pattern the terrain's layers make.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "random/noise.h"
#include "random/rng.h"
#include "support/test_support.h"

using namespace zorv;

namespace {

struct RowCase {
  int32_t frequency;
  float z;
};

class NoiseRow : public ::testing::TestWithParam<RowCase> {};

// "frequency_16_z_63_999996": z in its shortest exact spelling.
std::string row_case_name(const RowCase& row) {
  char z[32];
  const auto end = std::to_chars(z, z + sizeof z, row.z).ptr;
  return case_name("frequency_" + std::to_string(row.frequency) + "_z_" + std::string(z, end));
}

TEST_P(NoiseRow, EqualsNoise3AtEverySample) {
  const int32_t f = GetParam().frequency;
  const float step = static_cast<float>(f / 512.0);
  float ys[512];
  for (int y = 0; y < 512; ++y) ys[y] = static_cast<float>(y * static_cast<double>(step));
  NoiseAxisRow row;
  noise_axis_row(ys, 512, f, row);
  const NoiseAxisPoint z = noise_axis_point(GetParam().z, 0);
  double out[512];
  float mapped[512];
  const NoiseRange range{0.8333333f, 6.5f, -1.25f};
  long long differing = 0, differing_mapped = 0;
  for (int x = 0; x < 512; x += 3) {
    const float px = static_cast<float>(x * static_cast<double>(step));
    noise3_along_y(noise_axis_point(px, f), row, z, out);
    noise3_along_y(noise_axis_point(px, f), row, z, range, mapped);
    for (int y = 0; y < 512; ++y) {
      const double n = noise3(px, ys[y], GetParam().z, f, f, 0);
      differing += out[y] != n;
      differing_mapped += std::bit_cast<uint32_t>(mapped[y]) != std::bit_cast<uint32_t>(range.map(n));
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(differing_mapped, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryFrequency, NoiseRow,
                         ::testing::Values(RowCase{2, 0.0f}, RowCase{4, 17.25f}, RowCase{8, 3.14159f},
                                           RowCase{16, 63.999996f}, RowCase{32, 64.0f}, RowCase{64, 0.5f},
                                           RowCase{128, 41.77f}, RowCase{256, 12.0f}, RowCase{256, 7.3f}),
                         [](const auto& info) { return row_case_name(info.param); });

// Rows need not follow the terrain's pattern: irregular, negative and
// repeating coordinates, cells of one sample and long runs.
TEST(NoiseRowIrregular, EqualsNoise3AtEverySample) {
  std::vector<float> ys;
  for (int i = 0; i < 300; ++i) ys.push_back(static_cast<float>(std::sin(i * 0.37) * 40 + i * 0.05));
  for (int i = 0; i < 50; ++i) ys.push_back(3.5f);
  NoiseAxisRow row;
  noise_axis_row(ys.data(), static_cast<int>(ys.size()), 16, row);
  double out[NoiseAxisRow::CAPACITY];
  for (float px : {-7.75f, 0.0f, 1.5f, 200.125f}) {
    noise3_along_y(noise_axis_point(px, 8), row, noise_axis_point(33.3f, 0), out);
    for (size_t s = 0; s < ys.size(); ++s) EXPECT_EQ(out[s], noise3(px, ys[s], 33.3f, 8, 16, 0)) << px << " " << ys[s];
  }
}

// Rows of many two-sample cells that break the terrain's layout in one way
// each: the weights of one cell's second sample differ, or cells skip a
// lattice index so that a cell's high index is not the next one's low.
TEST(NoiseRowNearlyPeriodic, EqualsNoise3AtEverySample) {
  std::vector<float> one_cell_differs, cells_skip;
  for (int c = 0; c < 64; ++c) {
    one_cell_differs.push_back(c + 0.25f);
    one_cell_differs.push_back(c + (c == 37 ? 0.75f : 0.5f));
    cells_skip.push_back(2 * c + 0.25f);
    cells_skip.push_back(2 * c + 0.5f);
  }
  for (const std::vector<float>* ys : {&one_cell_differs, &cells_skip}) {
    NoiseAxisRow row;
    noise_axis_row(ys->data(), static_cast<int>(ys->size()), 256, row);
    double out[NoiseAxisRow::CAPACITY];
    noise3_along_y(noise_axis_point(5.5f, 256), row, noise_axis_point(9.75f, 0), out);
    for (size_t s = 0; s < ys->size(); ++s) EXPECT_EQ(out[s], noise3(5.5f, (*ys)[s], 9.75f, 256, 256, 0)) << (*ys)[s];
  }
}

}  // namespace
