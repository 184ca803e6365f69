#include <algorithm>
#include <cmath>

#include "terrain/terrain.h"

namespace {

constexpr int FIELD_SIDE = 512;
constexpr uint8_t FAR_AWAY = 255;
constexpr int RAMP_REACH = 64;

constexpr int SITE_X0 = 384, SITE_X1 = 511, SITE_Y0 = 128, SITE_Y1 = 383;
constexpr int FLOOR_X0 = 390, FLOOR_X1 = 505, FLOOR_Y0 = 134, FLOOR_Y1 = 377;

// One line of the wrapped map, in place: every cell becomes the least of its
// own value and a neighbour's plus one, along the line in both directions and
// twice around, so the wrap is crossed as well. Values saturate at 255.
void relax_line(uint8_t* first, int stride) {
  int run = FAR_AWAY;
  for (int k = 0; k < 2 * FIELD_SIDE; ++k) {
    uint8_t& cell = first[(k % FIELD_SIDE) * stride];
    run = std::min<int>({cell, run + 1, FAR_AWAY});
    cell = static_cast<uint8_t>(run);
  }
  for (int k = 2 * FIELD_SIDE - 1; k >= 0; --k) {
    uint8_t& cell = first[(k % FIELD_SIDE) * stride];
    run = std::min<int>({cell, run + 1, FAR_AWAY});
    cell = static_cast<uint8_t>(run);
  }
}

// The 4-neighbour distance to the nearest site column is the taxicab distance
// on the wrapped map, which splits into its two axes: relaxing every line
// along y and then every line along x gives exactly what growing the site one
// ring per pass gives, in two passes over the field instead of 64.
void spread_distance() {
#pragma omp parallel for schedule(static)
  for (int x = 0; x < FIELD_SIDE; ++x) relax_line(fort_distance + x * FIELD_SIDE, 1);
#pragma omp parallel for schedule(static)
  for (int y = 0; y < FIELD_SIDE; ++y) relax_line(fort_distance + y, FIELD_SIDE);
}

}  // namespace

double fort_ramp_width(int x) {
  constexpr double per_column = 1.0f / 480.0f;
  const int v = x < 32 ? 15 * x : x - 32;
  return static_cast<float>((v * per_column + 1) * 12);
}

void mark_fort_site() {
  // The whole mask is written, so a second map in the same process starts
  // from the same empty mask as the first.
  std::fill_n(fort_distance, FIELD_SIZE, uint8_t{0});
  for (int x = SITE_X0; x <= SITE_X1; ++x)
    for (int y = SITE_Y0; y <= SITE_Y1; ++y) fort_distance[x * FIELD_SIDE + y] = 1;
}

void level_fort_site() {
  for (uint8_t& cell : fort_distance) cell = cell != 0 ? 0 : FAR_AWAY;
  spread_distance();
#pragma omp parallel for schedule(static)
  for (int x = 0; x < FIELD_SIDE; ++x) {
    const double ramp = fort_ramp_width(x);
    for (int y = 0; y < FIELD_SIDE; ++y) {
      const int i = x * FIELD_SIDE + y;
      // Beyond the ramp's reach a column counts as far away, as after 64 rings.
      if (fort_distance[i] > RAMP_REACH) fort_distance[i] = FAR_AWAY;
      const int n = fort_distance[i];
      const double share = n / ramp;
      if (n == FAR_AWAY || !(share < 1)) continue;
      terrain_height[i] = static_cast<float>(std::pow(static_cast<float>(share), 0.7) * terrain_height[i]);
    }
  }
}

void terrace_fort_floor() {
  constexpr double twelfth = 1.0f / 12.0f;
  for (int x = FLOOR_X0; x <= FLOOR_X1; ++x)
    for (int y = FLOOR_Y0; y <= FLOOR_Y1; ++y) {
      const int m = std::min({x - FLOOR_X0, FLOOR_X1 + 1 - x, y - FLOOR_Y0, FLOOR_Y1 + 1 - y});
      const int level = std::clamp(static_cast<int>(m * twelfth * 3 + 1), 1, 3);
      terrain_height[x * FIELD_SIDE + y] = static_cast<float>(level);
    }
}
