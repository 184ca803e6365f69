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
// out[i] = noise3 at (x, ys[i], z), bit for bit.
void noise3_along_y(const NoiseAxisPoint& x, const NoiseAxisPoint* ys, int count, const NoiseAxisPoint& z,
                    double* out);

double noise_grad(int hash, float dx, float dy, float dz);
double noise_lerp(float a, float b, float t);
double noise_fade(float t);

// The fixed permutation, doubled: entry i + 256 equals entry i.
extern const std::array<int32_t, 512> noise_perm;
