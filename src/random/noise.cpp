#include "random/random.h"

#include <array>
#include <cmath>

namespace {

constexpr int32_t permutation[256] = {
    23,  125, 161, 52,  103, 117, 70,  37,  247, 101, 203, 169, 124, 126, 44,  123,
    152, 238, 145, 45,  171, 114, 253, 10,  192, 136, 4,   157, 249, 30,  35,  72,
    175, 63,  77,  90,  181, 16,  96,  111, 133, 104, 75,  162, 93,  56,  66,  240,
    8,   50,  84,  229, 49,  210, 173, 239, 141, 1,   87,  18,  2,   198, 143, 57,
    225, 160, 58,  217, 168, 206, 245, 204, 199, 6,   73,  60,  20,  230, 211, 233,
    94,  200, 88,  9,   74,  155, 33,  15,  219, 130, 226, 202, 83,  236, 42,  172,
    165, 218, 55,  222, 46,  107, 98,  154, 109, 67,  196, 178, 127, 158, 13,  243,
    65,  79,  166, 248, 25,  224, 115, 80,  68,  51,  184, 128, 232, 208, 151, 122,
    26,  212, 105, 43,  179, 213, 235, 148, 146, 89,  14,  195, 28,  78,  112, 76,
    250, 47,  24,  251, 140, 108, 186, 190, 228, 170, 183, 139, 39,  188, 244, 246,
    132, 48,  119, 144, 180, 138, 134, 193, 82,  182, 120, 121, 86,  220, 209, 3,
    91,  241, 149, 85,  205, 150, 113, 216, 31,  100, 41,  164, 177, 214, 153, 231,
    38,  71,  185, 174, 97,  201, 29,  95,  7,   92,  54,  254, 191, 118, 34,  221,
    131, 11,  163, 99,  234, 81,  227, 147, 156, 176, 17,  142, 69,  12,  110, 62,
    27,  255, 0,   194, 59,  116, 242, 252, 19,  21,  187, 53,  207, 129, 64,  135,
    61,  40,  167, 237, 102, 223, 106, 159, 197, 189, 215, 137, 36,  32,  22,  5,
};

// The table is doubled so that a hash (at most 255) plus a lattice index (at
// most 256) needs no further reduction; it is ready before the first call.
constexpr std::array<int32_t, 512> doubled_permutation() {
  std::array<int32_t, 512> table{};
  for (int i = 0; i < 512; ++i) table[i] = permutation[i & 255];
  return table;
}

// wrap - 1 (formed in two's complement, so every wrap has a defined mask),
// capped at 255. The extra & 255 keeps every lookup inside the table when a
// wrap of 0 meets a coordinate outside [0, 256); inside that range the table
// repeats every 256 entries, so the values are the same as unmasked.
int32_t lattice_mask(int32_t wrap) {
  const int32_t mask = static_cast<int32_t>(static_cast<uint32_t>(wrap) - 1u);
  return mask >= 255 ? 255 : mask & 255;
}

// i0 + 1 in two's complement, as the lattice indices are defined.
int32_t next_lattice(int32_t i0) { return static_cast<int32_t>(static_cast<uint32_t>(i0) + 1u); }

}  // namespace

constinit const std::array<int32_t, 512> noise_perm = doubled_permutation();

namespace {

// Each gradient's dot product is sign * (A + sign_b * B) with A and B two of
// (dx, dy, dz): the same two-term sums, zero signs included, as written out
// case by case, but chosen by table instead of an unpredictable branch.
struct GradientTerms {
  int a, b;
  double sign_b, sign;
};

constexpr GradientTerms gradient_terms[16] = {
    {0, 1, +1, +1}, {1, 0, -1, +1}, {0, 1, -1, +1}, {0, 1, +1, -1},  // x+y, y-x, x-y, -(x+y)
    {0, 2, +1, +1}, {2, 0, -1, +1}, {0, 2, -1, +1}, {0, 2, +1, -1},  // x+z, z-x, x-z, -(x+z)
    {1, 2, +1, +1}, {2, 1, -1, +1}, {1, 2, -1, +1}, {1, 2, +1, -1},  // y+z, z-y, y-z, -(y+z)
    {0, 1, +1, +1}, {1, 0, -1, +1}, {1, 2, +1, +1}, {1, 2, -1, +1},  // x+y, y-x, y+z, y-z
};

inline float corner_value(int32_t hash, float dx, float dy, float dz) {
  const double d[3] = {dx, dy, dz};
  const GradientTerms& g = gradient_terms[hash & 15];
  return static_cast<float>(g.sign * (d[g.a] + g.sign_b * d[g.b]));
}

inline float lerp_to_float(float a, float b, float t) { return static_cast<float>(noise_lerp(a, b, t)); }

// The corner hashes and the trilinear blend of one sample, from its three
// prepared axes.
inline double noise_sample(const NoiseAxisPoint& x, const NoiseAxisPoint& y, const NoiseAxisPoint& z) {
  const int32_t* p = noise_perm.data();
  const int32_t a0 = p[x.lo], a1 = p[x.hi];
  const int32_t b00 = p[a0 + y.lo], b01 = p[a0 + y.hi], b10 = p[a1 + y.lo], b11 = p[a1 + y.hi];

  const float g000 = corner_value(p[b00 + z.lo], x.frac, y.frac, z.frac);
  const float g100 = corner_value(p[b10 + z.lo], x.frac_m1, y.frac, z.frac);
  const float g010 = corner_value(p[b01 + z.lo], x.frac, y.frac_m1, z.frac);
  const float g110 = corner_value(p[b11 + z.lo], x.frac_m1, y.frac_m1, z.frac);
  const float g001 = corner_value(p[b00 + z.hi], x.frac, y.frac, z.frac_m1);
  const float g101 = corner_value(p[b10 + z.hi], x.frac_m1, y.frac, z.frac_m1);
  const float g011 = corner_value(p[b01 + z.hi], x.frac, y.frac_m1, z.frac_m1);
  const float g111 = corner_value(p[b11 + z.hi], x.frac_m1, y.frac_m1, z.frac_m1);

  const float s00 = lerp_to_float(g000, g100, x.fade);
  const float s10 = lerp_to_float(g010, g110, x.fade);
  const float s01 = lerp_to_float(g001, g101, x.fade);
  const float s11 = lerp_to_float(g011, g111, x.fade);
  const float m0 = lerp_to_float(s00, s10, y.fade);
  const float m1 = lerp_to_float(s01, s11, y.fade);
  return noise_lerp(m0, m1, z.fade);
}

}  // namespace

double noise_grad(int hash, float dx, float dy, float dz) {
  const double d[3] = {dx, dy, dz};
  const GradientTerms& g = gradient_terms[hash & 15];
  return g.sign * (d[g.a] + g.sign_b * d[g.b]);
}

double noise_lerp(float a, float b, float t) {
  return static_cast<double>(a) + (static_cast<double>(b) - static_cast<double>(a)) * static_cast<double>(t);
}

double noise_fade(float t) {
  const double d = t;
  return ((((d * 6 - 15) * d + 10) * d) * d) * d;
}

NoiseAxisPoint noise_axis_point(float coordinate, int32_t wrap) {
  const int32_t mask = lattice_mask(wrap);
  const int32_t cell = static_cast<int32_t>(std::floor(static_cast<double>(coordinate)));
  NoiseAxisPoint point;
  point.lo = cell & mask;
  point.hi = next_lattice(cell) & mask;
  point.frac = static_cast<float>(static_cast<double>(coordinate) - cell);
  point.fade = static_cast<float>(noise_fade(point.frac));
  point.frac_m1 = static_cast<float>(point.frac - 1.0);
  return point;
}

double noise3(float x, float y, float z, int32_t wrap_x, int32_t wrap_y, int32_t wrap_z) {
  return noise_sample(noise_axis_point(x, wrap_x), noise_axis_point(y, wrap_y), noise_axis_point(z, wrap_z));
}

void noise3_along_y(const NoiseAxisPoint& x, const NoiseAxisPoint* ys, int count, const NoiseAxisPoint& z,
                    double* out) {
  for (int i = 0; i < count; ++i) out[i] = noise_sample(x, ys[i], z);
}
