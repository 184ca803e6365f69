#include <algorithm>
#include <cmath>

#include "terrain/terrain.h"

namespace {

constexpr int FIELD_SIDE = 512;
constexpr uint8_t FAR_AWAY = 255;
constexpr int RAMP_REACH = 64;

constexpr int SITE_X0 = 384, SITE_X1 = 511, SITE_Y0 = 128, SITE_Y1 = 383;
constexpr int FLOOR_X0 = 390, FLOOR_X1 = 505, FLOOR_Y0 = 134, FLOOR_Y1 = 377;

// Distance along one axis of the wrapped map from coordinate v to the
// inclusive range lo..hi.
int wrapped_distance(int v, int lo, int hi) {
  if (v >= lo && v <= hi) return 0;
  const int down = ((v - hi) % FIELD_SIDE + FIELD_SIDE) % FIELD_SIDE;  // steps past hi
  const int up = ((lo - v) % FIELD_SIDE + FIELD_SIDE) % FIELD_SIDE;    // steps up to lo
  return std::min(down, up);
}

// On the wrapped map without obstacles, growing the site one 4-neighbour ring
// at a time reaches a column after exactly the taxicab distance from the
// site's rectangle, and the two axes add up independently; so each column's
// ring is computed directly instead of by 64 passes over the whole field.
uint8_t site_distance(int x, int y) {
  const int d = wrapped_distance(x, SITE_X0, SITE_X1) + wrapped_distance(y, SITE_Y0, SITE_Y1);
  return d <= RAMP_REACH ? static_cast<uint8_t>(d) : FAR_AWAY;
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
#pragma omp parallel for schedule(static)
  for (int x = 0; x < FIELD_SIDE; ++x) {
    const double ramp = fort_ramp_width(x);
    for (int y = 0; y < FIELD_SIDE; ++y) {
      const int i = x * FIELD_SIDE + y;
      fort_distance[i] = site_distance(x, y);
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
