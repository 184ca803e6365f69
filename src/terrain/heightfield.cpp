#include <algorithm>

#include "random/noise.h"
#include "terrain/terrain.h"
#include "terrain/terrain_rows.h"
#include "threads/worker_threads.h"

namespace zorv {

std::unique_ptr<TerrainFields> make_terrain_fields() { return std::unique_ptr<TerrainFields>(new TerrainFields); }

// Relief-blend weights in ninths, one per 32 columns of x; the last entry is
// only the right end of the final interval.
const int32_t blend_profile[17] = {2, 1, 0, 0, 0, 0, 2, 4, 5, 7, 9, 9, 9, 9, 8, 7, 2};

namespace {

// Maps a noise value of about +-1.2 onto the unit range.
constexpr double NOISE_SCALE = 0.8333333f;
constexpr double NINTH = 1.0f / 9.0f;

// The first entry, in entry order, that no later entry beats (replaces): the
// minimum or maximum exactly as one scan from entry 0 finds it, zero signs
// included.
template <typename Beats>
float first_extreme(const float* values, int count, Beats beats) {
  float m = values[0];
  for (int i = 1; i < count; ++i)
    if (beats(values[i], m)) m = values[i];
  return m;
}

constexpr auto below = [](float a, float b) { return a < b; };
constexpr auto above = [](float a, float b) { return a > b; };

// The field is scanned row by row and the rows' results are combined in
// order, so the answer does not depend on the number of threads.
template <typename Beats>
float field_extreme(const float* f, Beats beats) {
  float best[FIELD_SIDE];
  for_each_index(FIELD_SIDE, [&](int x) { best[x] = first_extreme(f + x * FIELD_SIDE, FIELD_SIDE, beats); });
  return first_extreme(best, FIELD_SIDE, beats);
}

void copy_field(float* dst, const float* src) {
  for_each_index(FIELD_SIDE, [&](int x) { std::copy_n(src + x * FIELD_SIDE, FIELD_SIDE, dst + x * FIELD_SIDE); });
}

}  // namespace

float first_minimum(const float* values, int count) { return first_extreme(values, count, below); }
float first_maximum(const float* values, int count) { return first_extreme(values, count, above); }

void prepare_noise_layer(NoiseLayer& layer, int32_t fx, int32_t fy, float z, float lo, float hi) {
  layer.fx = fx;
  layer.ax = static_cast<float>(fx / 512.0);
  const float ay = static_cast<float>(fy / 512.0);
  layer.range = static_cast<float>(static_cast<double>(hi) - lo);
  layer.lo = lo;
  // Every row of the layer shares its y and z axes: prepare them once.
  float py[FIELD_SIDE];
  for (int y = 0; y < FIELD_SIDE; ++y) py[y] = static_cast<float>(y * static_cast<double>(ay));
  noise_axis_row(py, FIELD_SIDE, fy, layer.ys);
  layer.zs = noise_axis_point(z, 0);
}

void fill_noise_row(const NoiseLayer& layer, int x, float* row) {
  const float px = static_cast<float>(x * static_cast<double>(layer.ax));
  noise3_along_y(noise_axis_point(px, layer.fx), layer.ys, layer.zs, NoiseRange{NOISE_SCALE, layer.range, layer.lo},
                 row);
}

void fill_noise_field(float* dst, int32_t fx, int32_t fy, float z, float lo, float hi) {
  NoiseLayer layer;
  prepare_noise_layer(layer, fx, fy, z, lo, hi);
  for_each_index(FIELD_SIDE, [&](int x) { fill_noise_row(layer, x, dst + x * FIELD_SIDE); });
}

// Each layer looks at its own slice of the three-dimensional noise.
float draw_layer_z(Random& random) { return static_cast<float>(random.rand_float() * 64); }

const LayerSpec FIRST_RELIEF = {2, 0, 20};
const Octave RELIEF_OCTAVES[4] = {{4, 8}, {8, 12}, {16, 12}, {32, 6}};
const LayerSpec SECOND_RELIEF[3] = {{8, 0, 10}, {16, 0, 6}, {32, 0, 4}};
const LayerSpec ROUGHNESS[3] = {{16, -1, 1}, {32, 0, 1}, {128, -1, 0}};
const LayerSpec COLOUR_DETAIL[3] = {{32, 0, 1}, {128, 0, 0.2f}, {256, 0, 1.0f / 12.0f}};

void prepare_layer_sum(LayerSum& sum, const LayerSpec (&specs)[3], Random& random) {
  for (int k = 0; k < 3; ++k)
    prepare_noise_layer(sum.layers[k], specs[k].frequency, specs[k].frequency, draw_layer_z(random), specs[k].lo,
                        specs[k].hi);
}

void sum_layer_row(const LayerSum& sum, int x, float* sum_row, float* layer_row) {
  fill_noise_row(sum.layers[0], x, sum_row);
  for (int k = 1; k < 3; ++k) {
    fill_noise_row(sum.layers[k], x, layer_row);
    add_scaled_row(sum_row, layer_row, 1);
  }
}

void copy_shifted(float* dst, const float* src, uint32_t sx, uint32_t sy) {
  // Unsigned wrap-around is harmless: 512 divides 2^32. Each row is its
  // source row rotated by sy: two contiguous copies.
  const uint32_t head = sy % FIELD_SIDE;
  for_each_index(FIELD_SIDE, [&](uint32_t x) {
    const float* from = src + ((x + sx) % FIELD_SIDE) * FIELD_SIDE;
    float* to = dst + x * FIELD_SIDE;
    std::copy(from + head, from + FIELD_SIDE, to);
    std::copy(from, from + head, to + (FIELD_SIDE - head));
  });
}

void add_scaled_row(float* dst, const float* src, float k) {
  for (int y = 0; y < FIELD_SIDE; ++y) dst[y] = static_cast<float>(static_cast<double>(k) * src[y] + dst[y]);
}

void add_scaled(float* dst, const float* src, float k) {
  for_each_index(FIELD_SIDE, [&](int x) { add_scaled_row(dst + x * FIELD_SIDE, src + x * FIELD_SIDE, k); });
}

void subtract_from_row(float* row, float m, int count) {
  for (int y = 0; y < count; ++y) row[y] = static_cast<float>(static_cast<double>(row[y]) - m);
}

void subtract_minimum(float* f) {
  const float m = field_extreme(f, below);
  for_each_index(FIELD_SIDE, [&](int x) { subtract_from_row(f + x * FIELD_SIDE, m); });
}

float field_maximum(const float* f) { return field_extreme(f, above); }

void scale_row(float* row, double q) {
  for (int y = 0; y < FIELD_SIDE; ++y) row[y] = static_cast<float>(row[y] * q);
}

void limit_maximum(float* f, float limit) {
  const float m = field_maximum(f);
  if (!(m > limit)) return;
  const double q = static_cast<double>(limit) / m;
  for_each_index(FIELD_SIDE, [&](int x) { scale_row(f + x * FIELD_SIDE, q); });
}

void discard_first_draw(Random& random) { random.rand_float(); }

void lay_first_relief(TerrainFields& fields, Random& random) {
  fill_noise_field(fields.terrain_height, FIRST_RELIEF.frequency, FIRST_RELIEF.frequency, draw_layer_z(random),
                   FIRST_RELIEF.lo, FIRST_RELIEF.hi);
}

void stack_octaves(TerrainFields& fields, Random& random) {
  for (const Octave& octave : RELIEF_OCTAVES) {
    // The order of the two draws is part of what a seed means: y first.
    const uint32_t sy = random.rand_u32();
    const uint32_t sx = random.rand_u32();
    copy_shifted(fields.aux_field, fields.terrain_height, sx, sy);
    fill_noise_field(fields.terrain_height, octave.frequency, octave.frequency, draw_layer_z(random), 0, octave.hi);
    add_scaled(fields.aux_field, fields.terrain_height, 1);
    copy_field(fields.terrain_height, fields.aux_field);
  }
}

namespace {

// Three layers summed into aux_field, through layer_field.
void sum_layers(TerrainFields& fields, const LayerSpec (&specs)[3], Random& random) {
  LayerSum sum;
  prepare_layer_sum(sum, specs, random);
  for_each_index(FIELD_SIDE, [&](int x) {
    sum_layer_row(sum, x, fields.aux_field + x * FIELD_SIDE, fields.layer_field + x * FIELD_SIDE);
  });
}

}  // namespace

void lay_second_relief(TerrainFields& fields, Random& random) { sum_layers(fields, SECOND_RELIEF, random); }

void settle_reliefs(TerrainFields& fields) {
  subtract_minimum(fields.terrain_height);
  subtract_minimum(fields.aux_field);
  limit_maximum(fields.terrain_height, 32);
}

double blend_weight(int x) {
  const int k = x / 32;
  const double t = (x % 32) / 32.0;
  return (blend_profile[k] + t * (blend_profile[k + 1] - blend_profile[k])) * NINTH;
}

void blend_relief_row(TerrainFields& fields, int x) {
  const double w = blend_weight(x);
  for (int y = 0; y < FIELD_SIDE; ++y) {
    const int i = x * FIELD_SIDE + y;
    const double h = fields.terrain_height[i];
    const double a = fields.aux_field[i];
    fields.terrain_height[i] = static_cast<float>((a - h) * w + h + 1.5);
  }
}

void blend_relief(TerrainFields& fields) {
  for_each_index(FIELD_SIDE, [&](int x) { blend_relief_row(fields, x); });
}

// Low ground and the levelled fort site get the most roughness, high ground the least.
void roughen_low_ground_row(TerrainFields& fields, int x) {
  for (int y = 0; y < FIELD_SIDE; ++y) {
    const int i = x * FIELD_SIDE + y;
    const double h = fields.terrain_height[i];
    const double r = fields.aux_field[i];
    const double s = smoothstep(static_cast<float>(1 - 0.25 * h));
    fields.terrain_height[i] = static_cast<float>((3 * s) * r + r * 0.5 + h);
  }
}

void roughen_low_ground(TerrainFields& fields, Random& random) {
  LayerSum roughness;
  prepare_layer_sum(roughness, ROUGHNESS, random);
  for_each_index(FIELD_SIDE, [&](int x) {
    sum_layer_row(roughness, x, fields.aux_field + x * FIELD_SIDE, fields.layer_field + x * FIELD_SIDE);
    roughen_low_ground_row(fields, x);
  });
}

void add_color_detail(TerrainFields& fields, Random& random) {
  LayerSum detail;
  prepare_layer_sum(detail, COLOUR_DETAIL, random);
  for_each_index(FIELD_SIDE, [&](int x) {
    float* aux = fields.aux_field + x * FIELD_SIDE;
    sum_layer_row(detail, x, aux, fields.layer_field + x * FIELD_SIDE);
    add_scaled_row(fields.terrain_height + x * FIELD_SIDE, aux, 2);
  });
}

}  // namespace zorv
