#include "random/noise.h"

#include <array>
#include <cmath>
#include <cstring>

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

// A corner's value along a row of samples that share x and z: k + cy * Y in
// float, with Y the sample's y offset. Its gradient's two-term sum has at most
// one term in y, so k is the other term (or the whole sum, rounded to float)
// and cy is -1, 0 or +1. cy * Y is then exact, and a float sum rounds as the
// double sum rounded to float does, so this is float(k + cy * Y) formed in
// double, and the sum as written out case by case up to the sign of a zero,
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

constexpr float row_cy[16] = {
    float(row_gradients[0].cy),  float(row_gradients[1].cy),  float(row_gradients[2].cy),
    float(row_gradients[3].cy),  float(row_gradients[4].cy),  float(row_gradients[5].cy),
    float(row_gradients[6].cy),  float(row_gradients[7].cy),  float(row_gradients[8].cy),
    float(row_gradients[9].cy),  float(row_gradients[10].cy), float(row_gradients[11].cy),
    float(row_gradients[12].cy), float(row_gradients[13].cy), float(row_gradients[14].cy),
    float(row_gradients[15].cy),
};

float corner_k(int32_t gradient, float dx, float dz) {
  const RowGradient& g = row_gradients[gradient];
  const double d[3] = {dx, 0.0, dz};
  return static_cast<float>(g.ka * d[g.a] + g.kb * d[g.b]);
}

// Everything a row's corners need besides the y lattice index: the x hashes
// and, per x side i and z side k (entry 2 * i + k), the k of every gradient.
// A corner's gradient then costs two table lookups instead of arithmetic.
struct RowSetup {
  int32_t a[2];
  int32_t z[2];
  float k[4][16];
};

RowSetup row_setup(const NoiseAxisPoint& x, const NoiseAxisPoint& z) {
  const int32_t* p = noise_perm.data();
  RowSetup row;
  row.a[0] = p[x.lo];
  row.a[1] = p[x.hi];
  row.z[0] = z.lo;
  row.z[1] = z.hi;
  for (int e = 0; e < 4; ++e) {
    const float dx = (e >> 1) ? x.frac_m1 : x.frac;
    const float dz = (e & 1) ? z.frac_m1 : z.frac;
    for (int g = 0; g < 16; ++g) row.k[e][g] = corner_k(g, dx, dz);
  }
  return row;
}

// The gradient of corner (i, k) at y lattice index y.
inline int32_t corner_gradient(const RowSetup& row, int i, int k, int32_t y) {
  const int32_t* p = noise_perm.data();
  return p[p[row.a[i] + y] + row.z[k]] & 15;
}

// The eight corners of one lattice cell; corner c is (i, j, k) = (c >> 2,
// (c >> 1) & 1, c & 1).
struct CellCorners {
  CornerTerm term[8];
};

CellCorners cell_corners(const RowSetup& row, int32_t y_lo, int32_t y_hi) {
  CellCorners cell;
  for (int c = 0; c < 8; ++c) {
    const int i = c >> 2, j = (c >> 1) & 1, k = c & 1;
    const int32_t g = corner_gradient(row, i, k, j ? y_hi : y_lo);
    cell.term[c] = {row.k[2 * i + k][g], row_cy[g]};
  }
  return cell;
}

inline float corner_at(float k, float cy, float y_offset) { return k + cy * y_offset; }

// Samples from..to-1 of one cell: plain arithmetic over contiguous arrays with
// the cell's terms held fixed, so the compiler runs several samples per
// instruction (four doubles with AVX2, eight with AVX-512, chosen when the
// program loads). Every rounding point is the one noise3 has; vector
// instructions round as the scalar ones do, and nothing is contracted into
// fused multiply-adds. ThreadSanitizer cannot run the loader's choice between
// the clones (it comes before the sanitizer starts), so its builds take the
// default one; other targets (WebAssembly, ARM) have no such choice and take
// one build.
#if defined(__SANITIZE_THREAD__)
#define ZORV_NOISE_CLONES
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZORV_NOISE_CLONES
#endif
#endif
#if !defined(ZORV_NOISE_CLONES) && (defined(__x86_64__) || defined(__i386__))
#define ZORV_NOISE_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#endif
#ifndef ZORV_NOISE_CLONES
#define ZORV_NOISE_CLONES
#endif
// Where a kernel's values go: as they are, or mapped onto a range.
struct StoreNoise {
  double* out;
  void operator()(int s, double n) const { out[s] = n; }
};
struct StoreInRange {
  NoiseRange range;
  float* out;
  void operator()(int s, double n) const { out[s] = range.map(n); }
};

template <typename Store>
inline void blend_cell_into(const CellCorners& cell, const NoiseAxisRow& ys, int from, int to, float u, float w,
                            Store out) {
  const CornerTerm* t = cell.term;
  for (int s = from; s < to; ++s) {
    const float y0 = ys.frac[s], y1 = ys.frac_m1[s];
    const float s00 = lerp_to_float(corner_at(t[0].k, t[0].cy, y0), corner_at(t[4].k, t[4].cy, y0), u);
    const float s10 = lerp_to_float(corner_at(t[2].k, t[2].cy, y1), corner_at(t[6].k, t[6].cy, y1), u);
    const float s01 = lerp_to_float(corner_at(t[1].k, t[1].cy, y0), corner_at(t[5].k, t[5].cy, y0), u);
    const float s11 = lerp_to_float(corner_at(t[3].k, t[3].cy, y1), corner_at(t[7].k, t[7].cy, y1), u);
    const float m0 = lerp_to_float(s00, s10, ys.fade[s]);
    const float m1 = lerp_to_float(s01, s11, ys.fade[s]);
    out(s, noise_lerp(m0, m1, w));
  }
}

ZORV_NOISE_CLONES
void blend_cell(const CellCorners& cell, const NoiseAxisRow& ys, int from, int to, float u, float w, StoreNoise out) {
  blend_cell_into(cell, ys, from, to, u, w, out);
}

ZORV_NOISE_CLONES
void blend_cell(const CellCorners& cell, const NoiseAxisRow& ys, int from, int to, float u, float w, StoreInRange out) {
  blend_cell_into(cell, ys, from, to, u, w, out);
}

// The corner terms of a row's lattice points, one slot per point: slot c is
// the low point of cell c and slot c + 1 its high one. Entry 2 * i + k as in
// RowSetup.
struct RowPoints {
  static constexpr int SLOTS = NoiseAxisRow::CAPACITY + 1;
  float k[4][SLOTS];
  float cy[4][SLOTS];
};

ZORV_NOISE_CLONES
void row_points(const RowSetup& row, const NoiseAxisRow& ys, RowPoints& points) {
  for (int c = 0; c <= ys.cells; ++c) {
    const int32_t y = c < ys.cells ? ys.lo[ys.cell_start[c]] : ys.hi[ys.cell_start[c - 1]];
    for (int e = 0; e < 4; ++e) {
      const int32_t g = corner_gradient(row, e >> 1, e & 1, y);
      points.k[e][c] = row.k[e][g];
      points.cy[e][c] = row_cy[g];
    }
  }
}

// Rows of many short cells of one period: sample o of every cell shares its y
// weights, so the loop runs across cells, several cells per instruction,
// once for each place in the period.
template <typename Store>
inline void blend_across_cells_into(const RowPoints& points, const NoiseAxisRow& ys, float u, float w, Store out) {
  const int cells = ys.cells, period = ys.period;
  const float *k0 = points.k[0], *k1 = points.k[1], *k2 = points.k[2], *k3 = points.k[3];
  const float *c0 = points.cy[0], *c1 = points.cy[1], *c2 = points.cy[2], *c3 = points.cy[3];
  for (int o = 0; o < period; ++o) {
    const float y0 = ys.frac[o], y1 = ys.frac_m1[o], v = ys.fade[o];
    for (int c = 0; c < cells; ++c) {
      const float s00 = lerp_to_float(corner_at(k0[c], c0[c], y0), corner_at(k2[c], c2[c], y0), u);
      const float s10 = lerp_to_float(corner_at(k0[c + 1], c0[c + 1], y1), corner_at(k2[c + 1], c2[c + 1], y1), u);
      const float s01 = lerp_to_float(corner_at(k1[c], c1[c], y0), corner_at(k3[c], c3[c], y0), u);
      const float s11 = lerp_to_float(corner_at(k1[c + 1], c1[c + 1], y1), corner_at(k3[c + 1], c3[c + 1], y1), u);
      const float m0 = lerp_to_float(s00, s10, v);
      const float m1 = lerp_to_float(s01, s11, v);
      out(c * period + o, noise_lerp(m0, m1, w));
    }
  }
}

ZORV_NOISE_CLONES
void blend_across_cells(const RowPoints& points, const NoiseAxisRow& ys, float u, float w, StoreNoise out) {
  blend_across_cells_into(points, ys, u, w, out);
}

ZORV_NOISE_CLONES
void blend_across_cells(const RowPoints& points, const NoiseAxisRow& ys, float u, float w, StoreInRange out) {
  blend_across_cells_into(points, ys, u, w, out);
}

// Rows with at least this many cells run across cells when their layout allows.
constexpr int MANY_CELLS = 16;

// Compared as bit patterns (memcpy: the WebAssembly library has no bit_cast).
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// ys.period for the cells found in ys.
int row_period(const NoiseAxisRow& ys) {
  const int period = ys.cell_start[1];
  if (ys.count != ys.cells * period) return 0;
  for (int c = 0; c < ys.cells; ++c) {
    const int first = c * period;
    if (ys.cell_start[c] != first) return 0;
    if (c + 1 < ys.cells && ys.hi[first] != ys.lo[first + period]) return 0;
    for (int o = 0; o < period; ++o)
      if (!same_bits(ys.frac[first + o], ys.frac[o]) || !same_bits(ys.frac_m1[first + o], ys.frac_m1[o]) ||
          !same_bits(ys.fade[first + o], ys.fade[o]))
        return 0;
  }
  return period;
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
  // Samples of one lattice cell follow each other and share their hashes.
  row.cells = 0;
  for (int s = 0; s < count; ++s)
    if (s == 0 || row.lo[s] != row.lo[s - 1] || row.hi[s] != row.hi[s - 1]) row.cell_start[row.cells++] = s;
  row.cell_start[row.cells] = count;
  row.period = row.cells > 0 ? row_period(row) : 0;
}

namespace {

template <typename Store>
void row_into(const NoiseAxisPoint& x, const NoiseAxisRow& ys, const NoiseAxisPoint& z, Store out) {
  const RowSetup row = row_setup(x, z);
  if (ys.period != 0 && ys.cells >= MANY_CELLS) {
    RowPoints points;
    row_points(row, ys, points);
    blend_across_cells(points, ys, x.fade, z.fade, out);
    return;
  }
  for (int c = 0; c < ys.cells; ++c) {
    const int from = ys.cell_start[c], to = ys.cell_start[c + 1];
    blend_cell(cell_corners(row, ys.lo[from], ys.hi[from]), ys, from, to, x.fade, z.fade, out);
  }
}

}  // namespace

void noise3_along_y(const NoiseAxisPoint& x, const NoiseAxisRow& ys, const NoiseAxisPoint& z, double* out) {
  row_into(x, ys, z, StoreNoise{out});
}

void noise3_along_y(const NoiseAxisPoint& x, const NoiseAxisRow& ys, const NoiseAxisPoint& z, const NoiseRange& range,
                    float* out) {
  row_into(x, ys, z, StoreInRange{range, out});
}

}  // namespace zorv
