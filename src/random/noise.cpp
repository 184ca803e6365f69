#include "random/noise.h"

#include <array>
#include <cmath>

namespace zorv {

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
  return static_cast<float>(noise_grad(hash, dx, dy, dz));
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

namespace {

// A corner's value along a row of samples that share x and z: float(k + cy * Y)
// with Y the sample's y offset. Its gradient's two-term sum has at most one
// term in y, so k is the other term (or the whole sum) and cy is -1, 0 or +1;
// the sum is the same as written out case by case, up to the sign of a zero,
// which the caller's mapping (n * c + 1) erases.
struct CornerTerm {
  float k, cy;
};

// Per gradient: k = ka * d[a] + kb * d[b] over (dx, 0, dz), and cy. Where the
// gradient has a y term, that term moves into cy and kb is 0.
struct RowGradient {
  int a, b;
  double ka, kb, cy;
};

constexpr RowGradient row_gradient(const GradientTerms& g) {
  if (g.a == 1) return {g.b, g.b, g.sign * g.sign_b, 0.0, g.sign};
  if (g.b == 1) return {g.a, g.a, g.sign, 0.0, g.sign * g.sign_b};
  return {g.a, g.b, g.sign, g.sign * g.sign_b, 0.0};
}

constexpr RowGradient row_gradients[16] = {
    row_gradient(gradient_terms[0]),  row_gradient(gradient_terms[1]),  row_gradient(gradient_terms[2]),
    row_gradient(gradient_terms[3]),  row_gradient(gradient_terms[4]),  row_gradient(gradient_terms[5]),
    row_gradient(gradient_terms[6]),  row_gradient(gradient_terms[7]),  row_gradient(gradient_terms[8]),
    row_gradient(gradient_terms[9]),  row_gradient(gradient_terms[10]), row_gradient(gradient_terms[11]),
    row_gradient(gradient_terms[12]), row_gradient(gradient_terms[13]), row_gradient(gradient_terms[14]),
    row_gradient(gradient_terms[15]),
};

inline CornerTerm corner_term(int32_t hash, float dx, float dz) {
  const RowGradient& g = row_gradients[hash & 15];
  const double d[3] = {dx, 0.0, dz};
  return {static_cast<float>(g.ka * d[g.a] + g.kb * d[g.b]), static_cast<float>(g.cy)};
}

// The eight corners of one lattice cell; corner c is (i, j, k) = (c >> 2,
// (c >> 1) & 1, c & 1).
struct CellCorners {
  CornerTerm term[8];
};

CellCorners cell_corners(const NoiseAxisPoint& x, int32_t y_lo, int32_t y_hi, const NoiseAxisPoint& z) {
  const int32_t* p = noise_perm.data();
  const int32_t a[2] = {p[x.lo], p[x.hi]};
  CellCorners cell;
  for (int c = 0; c < 8; ++c) {
    const int i = c >> 2, j = (c >> 1) & 1, k = c & 1;
    const int32_t b = p[a[i] + (j ? y_hi : y_lo)];
    cell.term[c] = corner_term(p[b + (k ? z.hi : z.lo)], i ? x.frac_m1 : x.frac, k ? z.frac_m1 : z.frac);
  }
  return cell;
}

inline float corner_at(const CornerTerm& term, double y_offset) {
  return static_cast<float>(term.k + term.cy * y_offset);
}

// Samples from..to-1 of one cell: plain arithmetic over contiguous arrays with
// the cell's terms held fixed, so the compiler runs several samples per
// instruction (four on machines with AVX2, chosen when the program loads).
// Every rounding point is the one noise3 has; vector instructions round as
// the scalar ones do, and nothing is contracted into fused multiply-adds.
// ThreadSanitizer cannot run the loader's choice between the clones (it
// comes before the sanitizer starts), so its builds take the default one;
// other targets (WebAssembly, ARM) have no AVX2 to choose and take one build.
#if defined(__SANITIZE_THREAD__)
#define ZORV_NOISE_CLONES
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZORV_NOISE_CLONES
#endif
#endif
#if !defined(ZORV_NOISE_CLONES) && (defined(__x86_64__) || defined(__i386__))
#define ZORV_NOISE_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#ifndef ZORV_NOISE_CLONES
#define ZORV_NOISE_CLONES
#endif
ZORV_NOISE_CLONES
void blend_cell(const CellCorners& cell, const NoiseAxisRow& ys, int from, int to, float u, float w, double* out) {
  const CornerTerm* t = cell.term;
  for (int s = from; s < to; ++s) {
    const double y0 = ys.frac[s], y1 = ys.frac_m1[s];
    const float s00 = lerp_to_float(corner_at(t[0], y0), corner_at(t[4], y0), u);
    const float s10 = lerp_to_float(corner_at(t[2], y1), corner_at(t[6], y1), u);
    const float s01 = lerp_to_float(corner_at(t[1], y0), corner_at(t[5], y0), u);
    const float s11 = lerp_to_float(corner_at(t[3], y1), corner_at(t[7], y1), u);
    const float m0 = lerp_to_float(s00, s10, ys.fade[s]);
    const float m1 = lerp_to_float(s01, s11, ys.fade[s]);
    out[s] = noise_lerp(m0, m1, w);
  }
}

// Cells with fewer samples than this fill no vector lanes: one sample at a
// time costs less than preparing the cell's terms.
constexpr int SHORT_CELL = 4;

NoiseAxisPoint axis_point_of(const NoiseAxisRow& row, int s) {
  return {row.lo[s], row.hi[s], row.frac[s], row.fade[s], row.frac_m1[s]};
}

}  // namespace

void noise_axis_row(const float* coordinates, int count, int32_t wrap, NoiseAxisRow& row) {
  row.count = count;
  for (int s = 0; s < count; ++s) {
    const NoiseAxisPoint point = noise_axis_point(coordinates[s], wrap);
    row.lo[s] = point.lo;
    row.hi[s] = point.hi;
    row.frac[s] = point.frac;
    row.fade[s] = point.fade;
    row.frac_m1[s] = point.frac_m1;
  }
}

void noise3_along_y(const NoiseAxisPoint& x, const NoiseAxisRow& ys, const NoiseAxisPoint& z, double* out) {
  // Samples of one lattice cell follow each other and share their hashes.
  int from = 0;
  while (from < ys.count) {
    int to = from + 1;
    while (to < ys.count && ys.lo[to] == ys.lo[from] && ys.hi[to] == ys.hi[from]) ++to;
    if (to - from < SHORT_CELL) {
      for (int s = from; s < to; ++s) out[s] = noise_sample(x, axis_point_of(ys, s), z);
    } else {
      blend_cell(cell_corners(x, ys.lo[from], ys.hi[from], z), ys, from, to, x.fade, z.fade, out);
    }
    from = to;
  }
}

}  // namespace zorv
