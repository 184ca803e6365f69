#include <algorithm>

#include "random/noise.h"
#include "terrain/terrain.h"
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
// included. The field is scanned in fixed slices whose results are combined
// in order, so the answer does not depend on the number of threads.
template <typename Beats>
float field_extreme(const float* f, Beats beats) {
  constexpr int SLICES = 64;
  constexpr int SLICE = FIELD_SIZE / SLICES;
  float best[SLICES];
  for_each_index(SLICES, [&](int s) {
    float m = f[s * SLICE];
    for (int i = s * SLICE + 1; i < (s + 1) * SLICE; ++i)
      if (beats(f[i], m)) m = f[i];
    best[s] = m;
  });
  float m = best[0];
  for (int s = 1; s < SLICES; ++s)
    if (beats(best[s], m)) m = best[s];
  return m;
}

// Each layer looks at its own slice of the three-dimensional noise.
float draw_layer_z(Random& random) { return static_cast<float>(random.rand_float() * 64); }

void copy_field(float* dst, const float* src) {
  for_each_index(FIELD_SIDE, [&](int x) { std::copy_n(src + x * FIELD_SIDE, FIELD_SIDE, dst + x * FIELD_SIDE); });
}

}  // namespace

void fill_noise_field(float* dst, int32_t fx, int32_t fy, float z, float lo, float hi) {
  const float ax = static_cast<float>(fx / 512.0);
  const float ay = static_cast<float>(fy / 512.0);
  const float range = static_cast<float>(static_cast<double>(hi) - lo);
  // Every row of the layer shares its y and z axes: prepare them once.
  float py[FIELD_SIDE];
  for (int y = 0; y < FIELD_SIDE; ++y) py[y] = static_cast<float>(y * static_cast<double>(ay));
  NoiseAxisRow ys;
  noise_axis_row(py, FIELD_SIDE, fy, ys);
  const NoiseAxisPoint zs = noise_axis_point(z, 0);
  for_each_index(FIELD_SIDE, [&](int x) {
    const float px = static_cast<float>(x * static_cast<double>(ax));
    noise3_along_y(noise_axis_point(px, fx), ys, zs, NoiseRange{NOISE_SCALE, range, lo}, dst + x * FIELD_SIDE);
  });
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

void add_scaled(float* dst, const float* src, float k) {
  for_each_index(FIELD_SIZE, [&](int i) { dst[i] = static_cast<float>(static_cast<double>(k) * src[i] + dst[i]); });
}

void subtract_minimum(float* f) {
  const float m = field_extreme(f, [](float a, float b) { return a < b; });
  for_each_index(FIELD_SIZE, [&](int i) { f[i] = static_cast<float>(static_cast<double>(f[i]) - m); });
}

float field_maximum(const float* f) {
  return field_extreme(f, [](float a, float b) { return a > b; });
}

void limit_maximum(float* f, float limit) {
  const float m = field_maximum(f);
  if (!(m > limit)) return;
  const double q = static_cast<double>(limit) / m;
  for_each_index(FIELD_SIZE, [&](int i) { f[i] = static_cast<float>(f[i] * q); });
}

void discard_first_draw(Random& random) { random.rand_float(); }

void lay_first_relief(TerrainFields& fields, Random& random) {
  fill_noise_field(fields.terrain_height, 2, 2, draw_layer_z(random), 0, 20);
}

void stack_octaves(TerrainFields& fields, Random& random) {
  struct Octave {
    int32_t frequency;
    float hi;
  };
  static constexpr Octave octaves[] = {{4, 8}, {8, 12}, {16, 12}, {32, 6}};
  for (const Octave& octave : octaves) {
    // The order of the two draws is part of what a seed means: y first.
    const uint32_t sy = random.rand_u32();
    const uint32_t sx = random.rand_u32();
    copy_shifted(fields.aux_field, fields.terrain_height, sx, sy);
    fill_noise_field(fields.terrain_height, octave.frequency, octave.frequency, draw_layer_z(random), 0, octave.hi);
    add_scaled(fields.aux_field, fields.terrain_height, 1);
    copy_field(fields.terrain_height, fields.aux_field);
  }
}

void lay_second_relief(TerrainFields& fields, Random& random) {
  fill_noise_field(fields.aux_field, 8, 8, draw_layer_z(random), 0, 10);
  fill_noise_field(fields.layer_field, 16, 16, draw_layer_z(random), 0, 6);
  add_scaled(fields.aux_field, fields.layer_field, 1);
  fill_noise_field(fields.layer_field, 32, 32, draw_layer_z(random), 0, 4);
  add_scaled(fields.aux_field, fields.layer_field, 1);
}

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

void blend_relief(TerrainFields& fields) {
  for_each_index(FIELD_SIDE, [&](int x) {
    const double w = blend_weight(x);
    for (int y = 0; y < FIELD_SIDE; ++y) {
      const int i = x * FIELD_SIDE + y;
      const double h = fields.terrain_height[i];
      const double a = fields.aux_field[i];
      fields.terrain_height[i] = static_cast<float>((a - h) * w + h + 1.5);
    }
  });
}

void roughen_low_ground(TerrainFields& fields, Random& random) {
  fill_noise_field(fields.aux_field, 16, 16, draw_layer_z(random), -1, 1);
  fill_noise_field(fields.layer_field, 32, 32, draw_layer_z(random), 0, 1);
  add_scaled(fields.aux_field, fields.layer_field, 1);
  fill_noise_field(fields.layer_field, 128, 128, draw_layer_z(random), -1, 0);
  add_scaled(fields.aux_field, fields.layer_field, 1);
  // Low ground and the levelled fort site get the most roughness, high ground the least.
  for_each_index(FIELD_SIZE, [&](int i) {
    const double h = fields.terrain_height[i];
    const double r = fields.aux_field[i];
    const double s = smoothstep(static_cast<float>(1 - 0.25 * h));
    fields.terrain_height[i] = static_cast<float>((3 * s) * r + r * 0.5 + h);
  });
}

void add_color_detail(TerrainFields& fields, Random& random) {
  fill_noise_field(fields.aux_field, 32, 32, draw_layer_z(random), 0, 1);
  fill_noise_field(fields.layer_field, 128, 128, draw_layer_z(random), 0, 0.2f);
  add_scaled(fields.aux_field, fields.layer_field, 1);
  fill_noise_field(fields.layer_field, 256, 256, draw_layer_z(random), 0, 1.0f / 12.0f);
  add_scaled(fields.aux_field, fields.layer_field, 1);
  add_scaled(fields.terrain_height, fields.aux_field, 2);
}

namespace {

// Steps 1 to 8b: the heightfield as the ground follows it.
void shape_relief(TerrainFields& fields, Random& random, double relief, int sea) {
  discard_first_draw(random);
  lay_first_relief(fields, random);
  stack_octaves(fields, random);
  lay_second_relief(fields, random);
  settle_reliefs(fields);
  blend_relief(fields);
  mark_fort_site(fields);
  level_fort_site(fields);
  terrace_fort_floor(fields);
  roughen_low_ground(fields, random);
  // Skipped, not run with a factor of 1, so the usual map takes no extra pass.
  if (relief != 1) scale_relief(fields, relief);
  if (sea != 0) lower_for_sea(fields, sea);
}

}  // namespace

void shape_ground(TerrainFields& fields, Random& random, double relief, int sea) {
  shape_relief(fields, random, relief, sea);
  set_ground_heights(fields);
}

void generate_terrain(Map& map, Random& random, TerrainFields& fields, double relief, int sea, TerrainDrawing drawing) {
  shape_relief(fields, random, relief, sea);
  // The ground is final here; the colour detail after it only shades.
  if (drawing == TerrainDrawing::none)
    set_ground_heights(fields);
  else
    build_ground_columns(map, fields);
  add_color_detail(fields, random);
  if (drawing == TerrainDrawing::whole) color_ground_columns(map, fields);
}

}  // namespace zorv
