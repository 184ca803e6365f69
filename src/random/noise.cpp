#include "random/noise.h"

#include <array>
#include <cmath>
#include <cstring>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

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

[[maybe_unused]] float corner_k(int32_t gradient, float dx, float dz) {
  const RowGradient& g = row_gradients[gradient];
  const double d[3] = {dx, 0.0, dz};
  return static_cast<float>(g.ka * d[g.a] + g.kb * d[g.b]);
}

#if defined(__wasm_simd128__)
// corner_k for all sixteen gradients, two per step, with the same products,
// sum and rounding: each lane picks dx or dz where corner_k indexes d.
struct CornerKLanes {
  double ka[16], kb[16];
  int64_t a_is_x[16], b_is_x[16];
};

constexpr CornerKLanes corner_k_lanes() {
  CornerKLanes lanes{};
  for (int g = 0; g < 16; ++g) {
    lanes.ka[g] = row_gradients[g].ka;
    lanes.kb[g] = row_gradients[g].kb;
    lanes.a_is_x[g] = row_gradients[g].a == 0 ? -1 : 0;
    lanes.b_is_x[g] = row_gradients[g].b == 0 ? -1 : 0;
  }
  return lanes;
}

constexpr CornerKLanes corner_k_lane_table = corner_k_lanes();

// Every a and b of row_gradients is 0 or 2 (x or z): the y term is in cy.
static_assert([] {
  for (const RowGradient& g : row_gradients)
    if ((g.a != 0 && g.a != 2) || (g.b != 0 && g.b != 2)) return false;
  return true;
}());

void simd128_corner_ks(float dx, float dz, float (&k)[16]) {
  const CornerKLanes& t = corner_k_lane_table;
  const v128_t x = wasm_f64x2_splat(dx), z = wasm_f64x2_splat(dz);
  for (int g = 0; g < 16; g += 4) {
    v128_t pair[2];
    for (int h = 0; h < 2; ++h) {
      const int i = g + 2 * h;
      const v128_t a = wasm_v128_bitselect(x, z, wasm_v128_load(t.a_is_x + i));
      const v128_t b = wasm_v128_bitselect(x, z, wasm_v128_load(t.b_is_x + i));
      pair[h] = wasm_f32x4_demote_f64x2_zero(
          wasm_f64x2_add(wasm_f64x2_mul(wasm_v128_load(t.ka + i), a), wasm_f64x2_mul(wasm_v128_load(t.kb + i), b)));
    }
    wasm_v128_store(k + g, wasm_i32x4_shuffle(pair[0], pair[1], 0, 1, 4, 5));
  }
}
#endif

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
#if defined(__wasm_simd128__)
    simd128_corner_ks(dx, dz, row.k[e]);
#else
    for (int g = 0; g < 16; ++g) row.k[e][g] = corner_k(g, dx, dz);
#endif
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

#if defined(__wasm_simd128__)
// WebAssembly has no clones to choose from, and its compiler leaves these
// loops scalar; with SIMD128 they run four samples per step instead, with
// the operations written out in the order above. Every one of them rounds
// as its scalar form does (a float rounding of a double is a demotion and a
// promotion), and nothing here contracts or reorders.
namespace simd128 {

// Four doubles, as two f64x2 halves.
struct Doubles {
  v128_t lo, hi;
};

inline Doubles promote(v128_t f) {
  return {wasm_f64x2_promote_low_f32x4(f), wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(f, f, 2, 3, 2, 3))};
}

inline Doubles splat(float value) {
  const v128_t d = wasm_f64x2_splat(value);
  return {d, d};
}

inline v128_t lerp(v128_t a, v128_t b, v128_t t) { return wasm_f64x2_add(a, wasm_f64x2_mul(wasm_f64x2_sub(b, a), t)); }

// The empty asm keeps the compiler from folding the pair into two scalar
// conversions per lane, which it does otherwise.
inline v128_t rounded_to_float(v128_t d) {
  v128_t f = wasm_f32x4_demote_f64x2_zero(d);
  __asm__("" : "+r"(f));
  return wasm_f64x2_promote_low_f32x4(f);
}

// lerp_to_float, kept in double lanes.
inline Doubles lerp_to_float(const Doubles& a, const Doubles& b, const Doubles& t) {
  return {rounded_to_float(lerp(a.lo, b.lo, t.lo)), rounded_to_float(lerp(a.hi, b.hi, t.hi))};
}

inline Doubles corner_at(v128_t k, v128_t cy, v128_t y_offset) {
  return promote(wasm_f32x4_add(k, wasm_f32x4_mul(cy, y_offset)));
}

// Four samples of blend_cell_into, one per lane: corner terms k[c] and cy[c],
// y weights y0, y1 and v per lane, u and w shared.
inline Doubles blend(const v128_t (&k)[8], const v128_t (&cy)[8], v128_t y0, v128_t y1, v128_t v, const Doubles& u,
                     const Doubles& w) {
  const Doubles s00 = lerp_to_float(corner_at(k[0], cy[0], y0), corner_at(k[4], cy[4], y0), u);
  const Doubles s10 = lerp_to_float(corner_at(k[2], cy[2], y1), corner_at(k[6], cy[6], y1), u);
  const Doubles s01 = lerp_to_float(corner_at(k[1], cy[1], y0), corner_at(k[5], cy[5], y0), u);
  const Doubles s11 = lerp_to_float(corner_at(k[3], cy[3], y1), corner_at(k[7], cy[7], y1), u);
  const Doubles fade = promote(v);
  const Doubles m0 = lerp_to_float(s00, s10, fade);
  const Doubles m1 = lerp_to_float(s01, s11, fade);
  return {lerp(m0.lo, m1.lo, w.lo), lerp(m0.hi, m1.hi, w.hi)};
}

// NoiseRange::map per lane, as four floats.
inline v128_t mapped(const NoiseRange& range, const Doubles& n) {
  const v128_t scale = wasm_f64x2_splat(range.scale), one = wasm_f64x2_splat(1), half = wasm_f64x2_splat(0.5);
  const v128_t span = wasm_f64x2_splat(range.range), lo = wasm_f64x2_splat(range.lo);
  const auto map = [&](v128_t x) {
    return wasm_f32x4_demote_f64x2_zero(
        wasm_f64x2_add(wasm_f64x2_mul(wasm_f64x2_mul(wasm_f64x2_add(wasm_f64x2_mul(x, scale), one), half), span), lo));
  };
  const v128_t lo_half = map(n.lo), hi_half = map(n.hi);
  return wasm_i32x4_shuffle(lo_half, hi_half, 0, 1, 4, 5);
}

// Samples s to s + 3.
inline void store_four(const StoreNoise& out, int s, const Doubles& n) {
  wasm_v128_store(out.out + s, n.lo);
  wasm_v128_store(out.out + s + 2, n.hi);
}
inline void store_four(const StoreInRange& out, int s, const Doubles& n) { wasm_v128_store(out.out + s, mapped(out.range, n)); }

// Samples s, s + stride, s + 2 * stride and s + 3 * stride.
inline void store_strided(const StoreNoise& out, int s, int stride, const Doubles& n) {
  wasm_v128_store64_lane(out.out + s, n.lo, 0);
  wasm_v128_store64_lane(out.out + s + stride, n.lo, 1);
  wasm_v128_store64_lane(out.out + s + 2 * stride, n.hi, 0);
  wasm_v128_store64_lane(out.out + s + 3 * stride, n.hi, 1);
}
inline void store_strided(const StoreInRange& out, int s, int stride, const Doubles& n) {
  const v128_t f = mapped(out.range, n);
  wasm_v128_store32_lane(out.out + s, f, 0);
  wasm_v128_store32_lane(out.out + s + stride, f, 1);
  wasm_v128_store32_lane(out.out + s + 2 * stride, f, 2);
  wasm_v128_store32_lane(out.out + s + 3 * stride, f, 3);
}

template <typename Store>
void blend_cell(const CellCorners& cell, const NoiseAxisRow& ys, int from, int to, float u, float w, Store out) {
  v128_t k[8], cy[8];
  for (int c = 0; c < 8; ++c) {
    k[c] = wasm_f32x4_splat(cell.term[c].k);
    cy[c] = wasm_f32x4_splat(cell.term[c].cy);
  }
  const Doubles ud = splat(u), wd = splat(w);
  int s = from;
  for (; s + 4 <= to; s += 4)
    store_four(out, s,
               blend(k, cy, wasm_v128_load(ys.frac + s), wasm_v128_load(ys.frac_m1 + s), wasm_v128_load(ys.fade + s), ud,
                     wd));
  blend_cell_into(cell, ys, s, to, u, w, out);
}

}  // namespace simd128

void blend_cell(const CellCorners& cell, const NoiseAxisRow& ys, int from, int to, float u, float w, StoreNoise out) {
  simd128::blend_cell(cell, ys, from, to, u, w, out);
}

void blend_cell(const CellCorners& cell, const NoiseAxisRow& ys, int from, int to, float u, float w, StoreInRange out) {
  simd128::blend_cell(cell, ys, from, to, u, w, out);
}
#else
ZORV_NOISE_CLONES
void blend_cell(const CellCorners& cell, const NoiseAxisRow& ys, int from, int to, float u, float w, StoreNoise out) {
  blend_cell_into(cell, ys, from, to, u, w, out);
}

ZORV_NOISE_CLONES
void blend_cell(const CellCorners& cell, const NoiseAxisRow& ys, int from, int to, float u, float w, StoreInRange out) {
  blend_cell_into(cell, ys, from, to, u, w, out);
}
#endif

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
inline void blend_across_cells_into(const RowPoints& points, const NoiseAxisRow& ys, float u, float w, Store out,
                                    int first_cell = 0) {
  const int cells = ys.cells, period = ys.period;
  const float *k0 = points.k[0], *k1 = points.k[1], *k2 = points.k[2], *k3 = points.k[3];
  const float *c0 = points.cy[0], *c1 = points.cy[1], *c2 = points.cy[2], *c3 = points.cy[3];
  for (int o = 0; o < period; ++o) {
    const float y0 = ys.frac[o], y1 = ys.frac_m1[o], v = ys.fade[o];
    for (int c = first_cell; c < cells; ++c) {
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

#if defined(__wasm_simd128__)
namespace simd128 {

// Four cells per step, each lane one cell; the cells left over take the
// scalar loop.
template <typename Store>
void blend_across_cells(const RowPoints& points, const NoiseAxisRow& ys, float u, float w, Store out) {
  const int cells = ys.cells, period = ys.period, whole = cells & ~3;
  const Doubles ud = splat(u), wd = splat(w);
  for (int o = 0; o < period; ++o) {
    const v128_t y0 = wasm_f32x4_splat(ys.frac[o]), y1 = wasm_f32x4_splat(ys.frac_m1[o]);
    const v128_t v = wasm_f32x4_splat(ys.fade[o]);
    for (int c = 0; c < whole; c += 4) {
      v128_t k[8], cy[8];
      for (int e = 0; e < 4; ++e) {
        // Corner (i, j, k) with e = 2 * i + k is slot c + j of entry e.
        const int low = (e >> 1) * 4 + (e & 1), high = low + 2;
        k[low] = wasm_v128_load(points.k[e] + c);
        k[high] = wasm_v128_load(points.k[e] + c + 1);
        cy[low] = wasm_v128_load(points.cy[e] + c);
        cy[high] = wasm_v128_load(points.cy[e] + c + 1);
      }
      store_strided(out, c * period + o, period, blend(k, cy, y0, y1, v, ud, wd));
    }
  }
  blend_across_cells_into(points, ys, u, w, out, whole);
}

}  // namespace simd128

void blend_across_cells(const RowPoints& points, const NoiseAxisRow& ys, float u, float w, StoreNoise out) {
  simd128::blend_across_cells(points, ys, u, w, out);
}

void blend_across_cells(const RowPoints& points, const NoiseAxisRow& ys, float u, float w, StoreInRange out) {
  simd128::blend_across_cells(points, ys, u, w, out);
}
#else
ZORV_NOISE_CLONES
void blend_across_cells(const RowPoints& points, const NoiseAxisRow& ys, float u, float w, StoreNoise out) {
  blend_across_cells_into(points, ys, u, w, out);
}

ZORV_NOISE_CLONES
void blend_across_cells(const RowPoints& points, const NoiseAxisRow& ys, float u, float w, StoreInRange out) {
  blend_across_cells_into(points, ys, u, w, out);
}
#endif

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
