#include <algorithm>
#include <cmath>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "map/map.h"
#include "terrain/terrain.h"
#include "terrain/terrain_rows.h"
#include "threads/worker_threads.h"

namespace zorv {

namespace {

double clamp_unit(double v) {
  if (v < 0) return 0;
  if (v > 1) return 1;
  return v;
}

struct Channels {
  int r, g, b;
};

// Olive on low ground to pale grey on high ground, pulled toward rock grey on steep slopes.
Channels land_channels(float height_tint, float steepness) {
  // On flat ground a tint of 0 gives 144, 160, 104 and a tint of 1 gives 220 in each channel;
  // steepness 1 brings all three to 120.
  const int r0 = static_cast<int>(height_tint * 76.0 + 144);
  const int g0 = static_cast<int>(height_tint * 60.0 + 160);
  const int b0 = static_cast<int>(height_tint * 116.0 + 104);
  return {static_cast<int>((120 - r0) * static_cast<double>(steepness) + r0),
          static_cast<int>((120 - g0) * static_cast<double>(steepness) + g0),
          static_cast<int>((120 - b0) * static_cast<double>(steepness) + b0)};
}

// Olive at the shore to blue with growing depth; the bottom level is not lit.
Channels bottom_channels(double h) {
  // At h = -0.5 and below q is 1, which gives 130, 170, 200.
  const double q = clamp_unit(1 - (h + 0.5) * (1.0 / 3));
  return {static_cast<int>(144 - 14 * q), static_cast<int>(q * 10 + 160), static_cast<int>(q * 96 + 104)};
}

[[maybe_unused]] uint32_t column_colour(const TerrainFields& fields, int x, int y) {
  const float* terrain_height = fields.terrain_height;
  constexpr double c05 = 0.05f;
  constexpr double c7 = 0.7f;
  const double h = terrain_height[x * FIELD_SIDE + y];
  const double west = terrain_height[((x + FIELD_SIDE - 1) % FIELD_SIDE) * FIELD_SIDE + y];
  const double south = terrain_height[x * FIELD_SIDE + (y + FIELD_SIDE - 1) % FIELD_SIDE];

  const float t = static_cast<float>((h - 4) * c05);
  const double dx = static_cast<float>(h - west);
  const double dy = h - south;
  const double slope2 = static_cast<float>(dy * dy + dx * dx);
  const float height_tint = static_cast<float>(smoothstep(t));
  const float steepness = static_cast<float>(smoothstep(static_cast<float>(slope2 * 0.625)));
  const double light = clamp_unit((dx * 0.6 + 0.8) / std::sqrt(slope2 + 1));
  const double shade = clamp_unit(light * c7 + 0.3);

  Channels c;
  double factor;
  if (fields.ground_height[x * FIELD_SIDE + y] != 0) {
    c = land_channels(height_tint, steepness);
    factor = shade;
  } else {
    c = bottom_channels(h);
    factor = 1;
  }
  const uint32_t r = static_cast<uint32_t>(c.r * factor);
  const uint32_t g = static_cast<uint32_t>(c.g * factor);
  const uint32_t b = static_cast<uint32_t>(c.b * factor);
  return 0x80000000u + r * 65536 + g * 256 + b;
}

#if defined(__wasm_simd128__)
// column_colour for columns (x, y) and (x, y + 1) at once, one per double
// lane, with the same operations in the same order: WebAssembly has no wider
// vectors to spread them over, and its compiler leaves the scalar form as it
// is. Branches become selects between both sides' values; a conversion to
// int truncates as static_cast does for the channels' values (0 to 255).
namespace simd128 {

inline v128_t splat(double value) { return wasm_f64x2_splat(value); }

// Rounded to float and back; the empty asm keeps the compiler from turning
// the pair into scalar conversions, lane by lane.
inline v128_t rounded_to_float(v128_t d) {
  v128_t f = wasm_f32x4_demote_f64x2_zero(d);
  __asm__("" : "+r"(f));
  return wasm_f64x2_promote_low_f32x4(f);
}

// static_cast<int> and back to double, for the channels' values, which are
// far inside the range of int: rounding toward zero.
inline v128_t truncated(v128_t d) { return wasm_f64x2_trunc(d); }

inline v128_t clamp_unit(v128_t v) {
  const v128_t low = wasm_v128_bitselect(splat(0), v, wasm_f64x2_lt(v, splat(0)));
  return wasm_v128_bitselect(splat(1), low, wasm_f64x2_gt(v, splat(1)));
}

// smoothstep of two floats (held as doubles).
inline v128_t smoothstep(v128_t v) {
  const v128_t v2 = wasm_f64x2_mul(v, v);
  const v128_t curve = wasm_f64x2_sub(wasm_f64x2_mul(splat(3), v2), wasm_f64x2_mul(splat(2), wasm_f64x2_mul(v2, v)));
  const v128_t low = wasm_v128_bitselect(splat(0), curve, wasm_f64x2_lt(v, splat(0)));
  return wasm_v128_bitselect(splat(1), low, wasm_f64x2_gt(v, splat(1)));
}

struct Channels {
  v128_t r, g, b;
};

Channels land_channels(v128_t height_tint, v128_t steepness) {
  const auto channel = [&](double scale, double base) {
    const v128_t c0 = truncated(wasm_f64x2_add(wasm_f64x2_mul(height_tint, splat(scale)), splat(base)));
    return truncated(wasm_f64x2_add(wasm_f64x2_mul(wasm_f64x2_sub(splat(120), c0), steepness), c0));
  };
  return {channel(76.0, 144), channel(60.0, 160), channel(116.0, 104)};
}

Channels bottom_channels(v128_t h) {
  const v128_t q = clamp_unit(wasm_f64x2_sub(splat(1), wasm_f64x2_mul(wasm_f64x2_add(h, splat(0.5)), splat(1.0 / 3))));
  return {truncated(wasm_f64x2_sub(splat(144), wasm_f64x2_mul(splat(14), q))),
          truncated(wasm_f64x2_add(wasm_f64x2_mul(q, splat(10)), splat(160))),
          truncated(wasm_f64x2_add(wasm_f64x2_mul(q, splat(96)), splat(104)))};
}

inline v128_t pair(const float* field, int a, int b) { return wasm_f64x2_make(field[a], field[b]); }

void column_colours(const TerrainFields& fields, int x, int y, uint32_t (&colours)[2]) {
  const float* terrain_height = fields.terrain_height;
  constexpr double c05 = 0.05f;
  constexpr double c7 = 0.7f;
  const int here = x * FIELD_SIDE + y, west_row = ((x + FIELD_SIDE - 1) % FIELD_SIDE) * FIELD_SIDE;
  const v128_t h = pair(terrain_height, here, here + 1);
  const v128_t west = pair(terrain_height, west_row + y, west_row + y + 1);
  const v128_t south = pair(terrain_height, x * FIELD_SIDE + (y + FIELD_SIDE - 1) % FIELD_SIDE, here);

  const v128_t t = rounded_to_float(wasm_f64x2_mul(wasm_f64x2_sub(h, splat(4)), splat(c05)));
  const v128_t dx = rounded_to_float(wasm_f64x2_sub(h, west));
  const v128_t dy = wasm_f64x2_sub(h, south);
  const v128_t slope2 = rounded_to_float(wasm_f64x2_add(wasm_f64x2_mul(dy, dy), wasm_f64x2_mul(dx, dx)));
  const v128_t height_tint = rounded_to_float(smoothstep(t));
  const v128_t steepness = rounded_to_float(smoothstep(rounded_to_float(wasm_f64x2_mul(slope2, splat(0.625)))));
  const v128_t light = clamp_unit(wasm_f64x2_div(wasm_f64x2_add(wasm_f64x2_mul(dx, splat(0.6)), splat(0.8)),
                                                 wasm_f64x2_sqrt(wasm_f64x2_add(slope2, splat(1)))));
  const v128_t shade = clamp_unit(wasm_f64x2_add(wasm_f64x2_mul(light, splat(c7)), splat(0.3)));

  const Channels land = land_channels(height_tint, steepness);
  const Channels bottom = bottom_channels(h);
  const v128_t on_land =
      wasm_i64x2_make(fields.ground_height[here] != 0 ? -1 : 0, fields.ground_height[here + 1] != 0 ? -1 : 0);
  const v128_t factor = wasm_v128_bitselect(shade, splat(1), on_land);
  const auto lit = [&](v128_t land_channel, v128_t bottom_channel) {
    return truncated(wasm_f64x2_mul(wasm_v128_bitselect(land_channel, bottom_channel, on_land), factor));
  };
  const v128_t r = lit(land.r, bottom.r), g = lit(land.g, bottom.g), b = lit(land.b, bottom.b);
  // r * 65536 + g * 256 + b is a whole number below 2^24, exact in double;
  // plus 2^52 it is the low bits of the double's mantissa.
  const v128_t rgb = wasm_f64x2_add(
      wasm_f64x2_add(wasm_f64x2_add(wasm_f64x2_mul(r, splat(65536)), wasm_f64x2_mul(g, splat(256))), b),
      splat(4503599627370496.0));
  colours[0] = 0x80000000u + static_cast<uint32_t>(wasm_i32x4_extract_lane(rgb, 0));
  colours[1] = 0x80000000u + static_cast<uint32_t>(wasm_i32x4_extract_lane(rgb, 2));
}

}  // namespace simd128
#endif

}  // namespace

void ground_heights_row(TerrainFields& fields, int x) {
  for (int y = 0; y < FIELD_SIDE; ++y) {
    const int column = x * FIELD_SIDE + y;
    fields.ground_height[column] = ground_level(fields.terrain_height[column]);
  }
}

void ground_columns_row(Map& map, TerrainFields& fields, int x) {
  for (int y = 0; y < FIELD_SIDE; ++y) {
    const int h = ground_level(fields.terrain_height[x * FIELD_SIDE + y]);
    fields.ground_height[x * FIELD_SIDE + y] = h;
    // Solid from the bottom up to and with voxel min(h, 63).
    const int top = std::min(h, MAP_HEIGHT - 1);
    map.set_solid_column(x, y, top == MAP_HEIGHT - 1 ? ~uint64_t{0} : (uint64_t{1} << (top + 1)) - 1);
  }
}

void ground_colours_row(Map& map, const TerrainFields& fields, int x) {
#if defined(__wasm_simd128__)
  static_assert(FIELD_SIDE % 2 == 0);
  for (int y = 0; y < FIELD_SIDE; y += 2) {
    uint32_t colours[2];
    simd128::column_colours(fields, x, y, colours);
    map.paint_column(x, y, colours[0]);
    map.paint_column(x, y + 1, colours[1]);
  }
#else
  for (int y = 0; y < FIELD_SIDE; ++y) map.paint_column(x, y, column_colour(fields, x, y));
#endif
}

void set_ground_heights(TerrainFields& fields) {
  for_each_index_balanced(FIELD_SIDE, ROWS_PER_CHUNK, [&](int x) { ground_heights_row(fields, x); });
}

void build_ground_columns(Map& map, TerrainFields& fields) {
  for_each_index_balanced(FIELD_SIDE, ROWS_PER_CHUNK, [&](int x) { ground_columns_row(map, fields, x); });
}

void color_ground_columns(Map& map, const TerrainFields& fields) {
  for_each_index_balanced(FIELD_SIDE, ROWS_PER_CHUNK, [&](int x) { ground_colours_row(map, fields, x); });
}

}  // namespace zorv
