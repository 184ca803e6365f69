#include <algorithm>
#include <cmath>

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
  const int r0 = static_cast<int>(height_tint * 76.0 + 144);
  const int g0 = static_cast<int>(height_tint * 60.0 + 160);
  const int b0 = static_cast<int>(height_tint * 116.0 + 104);
  return {static_cast<int>((120 - r0) * static_cast<double>(steepness) + r0),
          static_cast<int>((120 - g0) * static_cast<double>(steepness) + g0),
          static_cast<int>((120 - b0) * static_cast<double>(steepness) + b0)};
}

// Olive at the shore to blue with growing depth; the bottom level is not lit.
Channels bottom_channels(double h) {
  const double q = clamp_unit(1 - (h + 0.5) * (1.0 / 3));
  return {static_cast<int>(144 - 14 * q), static_cast<int>(q * 10 + 160), static_cast<int>(q * 96 + 104)};
}

uint32_t column_colour(const TerrainFields& fields, int x, int y) {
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
  for (int y = 0; y < FIELD_SIDE; ++y) map.paint_column(x, y, column_colour(fields, x, y));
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
