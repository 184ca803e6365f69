// The one seeded random stream every stage draws from, and the gradient noise
// the terrain samples.
#pragma once

#include <array>
#include <cstdint>

extern uint32_t lcg_state;
extern uint32_t mt_state[624];
extern uint32_t mt_index;

uint32_t lcg_exchange_state(uint32_t value);
uint32_t lcg_next();

void rand_seed(uint32_t seed);
uint32_t rand_u32();
double rand_float();

// Draws made since the last rand_seed (an unseeded first draw seeds with 0).
// Derived from the regeneration count, so the draw path pays nothing for it.
uint64_t rand_draws_since_seed();

// Puts the stream back into its never-seeded start state (for tests).
void rand_reset_unseeded();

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
};
void noise_axis_row(const float* coordinates, int count, int32_t wrap, NoiseAxisRow& row);

// out[s] = noise3 at (x, y of sample s, z) for every sample of the row, equal
// to noise3 up to the sign of a zero result.
void noise3_along_y(const NoiseAxisPoint& x, const NoiseAxisRow& ys, const NoiseAxisPoint& z, double* out);

double noise_grad(int hash, float dx, float dy, float dz);
double noise_lerp(float a, float b, float t);
double noise_fade(float t);

// The fixed permutation, doubled: entry i + 256 equals entry i.
extern const std::array<int32_t, 512> noise_perm;
