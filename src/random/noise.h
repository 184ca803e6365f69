// Three-dimensional gradient noise over a fixed permutation, floats in and a
// double out; the terrain samples whole rows of it at a time.
#pragma once

#include <array>
#include <cstdint>

namespace zorv {

double noise3(float x, float y, float z, int32_t wrap_x, int32_t wrap_y, int32_t wrap_z);
// One axis of a noise sample: its two lattice indices, the fraction, its fade
// weight and the far offset. Rows of samples that share an x and a z prepare
// those once and only vary y.
struct NoiseAxisPoint {
  int32_t lo, hi;
  float frac, fade, frac_m1;
};
NoiseAxisPoint noise_axis_point(float coordinate, int32_t wrap);

// The y axis of a row of samples, prepared once for every row of a layer.
struct NoiseAxisRow {
  static constexpr int CAPACITY = 512;
  int count;
  int32_t lo[CAPACITY], hi[CAPACITY];
  float frac[CAPACITY], fade[CAPACITY], frac_m1[CAPACITY];
  // Runs of samples in one lattice cell: cell c holds samples cell_start[c]
  // to cell_start[c + 1] - 1.
  int cells;
  int cell_start[CAPACITY + 1];
  // The samples per cell when every cell holds that many, each cell's high
  // lattice index is the next one's low index, and sample o of every cell has
  // the weights of sample o of the first (as in a terrain layer); else 0.
  int period;
};
void noise_axis_row(const float* coordinates, int count, int32_t wrap, NoiseAxisRow& row);

// out[s] = noise3 at (x, y of sample s, z) for every sample of the row, equal
// to noise3 up to the sign of a zero result.
void noise3_along_y(const NoiseAxisPoint& x, const NoiseAxisRow& ys, const NoiseAxisPoint& z, double* out);

// A noise value n mapped onto a range of floats: ((n * scale + 1) * 0.5) *
// range + lo in double, rounded to float.
struct NoiseRange {
  double scale;
  float range, lo;
  float map(double n) const {
    return static_cast<float>(((n * scale + 1) * 0.5) * static_cast<double>(range) + static_cast<double>(lo));
  }
};
// out[s] = range.map of the value above, written as the row is made.
void noise3_along_y(const NoiseAxisPoint& x, const NoiseAxisRow& ys, const NoiseAxisPoint& z, const NoiseRange& range,
                    float* out);

double noise_grad(int hash, float dx, float dy, float dz);
double noise_lerp(float a, float b, float t);
double noise_fade(float t);

// The fixed permutation, doubled: entry i + 256 equals entry i.
extern const std::array<int32_t, 512> noise_perm;

}  // namespace zorv
