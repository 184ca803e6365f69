#include <algorithm>
#include <cmath>

#include "terrain/terrain.h"
#include "terrain/terrain_rows.h"
#include "threads/worker_threads.h"
#include "zorv/layout.hpp"

namespace zorv {

namespace {

constexpr uint8_t FAR_AWAY = 255;
constexpr int RAMP_REACH = 64;

constexpr int SITE_X0 = FORT_SITE.x0, SITE_X1 = FORT_SITE.x1, SITE_Y0 = FORT_SITE.y0, SITE_Y1 = FORT_SITE.y1;
constexpr int FLOOR_X0 = FORT_FLOOR.x0, FLOOR_X1 = FORT_FLOOR.x1, FLOOR_Y0 = FORT_FLOOR.y0, FLOOR_Y1 = FORT_FLOOR.y1;

// Lines of the wrapped map, in place: width neighbouring lines, line j
// starting at first + j, with step bytes between a line's cells. Every cell
// becomes the least of its own value and its neighbour's along the line plus
// one, in both directions and twice around, so the wrap is crossed as well.
// Values saturate at 255. Neighbouring lines are relaxed side by side, so the
// inner loop runs over adjacent bytes.
template <int width>
void relax_lines(uint8_t* first, int step) {
  int run[width];
  std::fill_n(run, width, int{FAR_AWAY});
  const auto relax = [&](int k) {
    uint8_t* cells = first + (k % FIELD_SIDE) * step;
    for (int j = 0; j < width; ++j) {
      run[j] = std::min(std::min<int>(cells[j], run[j] + 1), int{FAR_AWAY});
      cells[j] = static_cast<uint8_t>(run[j]);
    }
  };
  for (int k = 0; k < 2 * FIELD_SIDE; ++k) relax(k);
  for (int k = 2 * FIELD_SIDE - 1; k >= 0; --k) relax(k);
}

// Turns the site mask into the distance from the site: site columns start at
// 0, all others far away. The 4-neighbour distance to the nearest site column
// is the taxicab distance on the wrapped map, which splits into its two axes:
// relaxing every line along y and then every line along x gives exactly what
// growing the site one ring per pass gives, in two passes instead of 64.
void distance_from_site(uint8_t* fort_distance) {
  constexpr int LINES = 32;
  for_each_index(FIELD_SIDE, [&](int x) {
    uint8_t* row = fort_distance + x * FIELD_SIDE;
    for (int y = 0; y < FIELD_SIDE; ++y) row[y] = row[y] != 0 ? 0 : FAR_AWAY;
    // A line without a site column stays far away throughout.
    if (std::find(row, row + FIELD_SIDE, uint8_t{0}) != row + FIELD_SIDE) relax_lines<1>(row, 1);
  });
  for_each_index(FIELD_SIDE / LINES, [&](int block) { relax_lines<LINES>(fort_distance + block * LINES, FIELD_SIDE); });
}

// The distance from c to the nearest cell of lo..hi along a wrapped line.
int wrapped_distance(int c, int lo, int hi) {
  if (c >= lo && c <= hi) return 0;
  const int up_to_lo = (lo - c + FIELD_SIDE) % FIELD_SIDE;
  const int down_to_hi = (c - hi + FIELD_SIDE) % FIELD_SIDE;
  return std::min(up_to_lo, down_to_hi);
}

}  // namespace

// The site is one rectangle, so its distance is the sum of the two axes'.
void site_distance_row(uint8_t* fort_distance, int x) {
  uint8_t* row = fort_distance + x * FIELD_SIDE;
  const int across_x = wrapped_distance(x, SITE_X0, SITE_X1);
  for (int y = 0; y < FIELD_SIDE; ++y)
    row[y] = static_cast<uint8_t>(std::min(across_x + wrapped_distance(y, SITE_Y0, SITE_Y1), int{FAR_AWAY}));
}

double fort_ramp_width(int x) {
  constexpr double per_column = 1.0f / 480.0f;
  const int v = x < 32 ? 15 * x : x - 32;
  return static_cast<float>((v * per_column + 1) * 12);
}

void mark_fort_site(TerrainFields& fields) {
  uint8_t* fort_distance = fields.fort_distance;
  // The whole mask is written, so a second map in the same process starts
  // from the same empty mask as the first.
  std::fill_n(fort_distance, FIELD_SIZE, uint8_t{0});
  for (int x = SITE_X0; x <= SITE_X1; ++x)
    for (int y = SITE_Y0; y <= SITE_Y1; ++y) fort_distance[x * FIELD_SIDE + y] = 1;
}

void level_fort_site(TerrainFields& fields) {
  distance_from_site(fields.fort_distance);
  for_each_index(FIELD_SIDE, [&](int x) { level_fort_site_row(fields, x); });
}

void level_fort_site_row(TerrainFields& fields, int x) {
  uint8_t* fort_distance = fields.fort_distance;
  float* terrain_height = fields.terrain_height;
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

void terrace_fort_floor_row(TerrainFields& fields, int x) {
  if (x < FLOOR_X0 || x > FLOOR_X1) return;
  float* terrain_height = fields.terrain_height;
  constexpr double twelfth = 1.0f / 12.0f;
  for (int y = FLOOR_Y0; y <= FLOOR_Y1; ++y) {
    const int m = std::min({x - FLOOR_X0, FLOOR_X1 + 1 - x, y - FLOOR_Y0, FLOOR_Y1 + 1 - y});
    const int level = std::clamp(static_cast<int>(m * twelfth * 3 + 1), 1, 3);
    terrain_height[x * FIELD_SIDE + y] = static_cast<float>(level);
  }
}

void terrace_fort_floor(TerrainFields& fields) {
  for (int x = FLOOR_X0; x <= FLOOR_X1; ++x) terrace_fort_floor_row(fields, x);
}

namespace {

// Brings the field's highest point down to HIGHEST_PEAK by scaling every
// height above PEAKS_FROM by one factor, fitted to that point: distinct
// heights stay distinct and in order, so high ground keeps its peaks instead
// of being cut into tables. In double, stored as a float.
void keep_peaks_below_top(float* terrain_height) {
  const float highest = field_maximum(terrain_height);
  if (!(highest > HIGHEST_PEAK)) return;
  const double q = (HIGHEST_PEAK - PEAKS_FROM) / (highest - PEAKS_FROM);
  for_each_index(FIELD_SIZE, [&](int i) {
    const double h = terrain_height[i];
    if (h > PEAKS_FROM) terrain_height[i] = static_cast<float>((h - PEAKS_FROM) * q + PEAKS_FROM);
  });
}

}  // namespace

void scale_relief(TerrainFields& fields, double relief) {
  // The factor is a double, from the distance to the site (far away counts as
  // the ramp's reach): 1 on the site, relief from 64 columns out, in between a
  // straight blend. Each height is multiplied in double and stored as a float.
  const double excess = relief - 1;
  for_each_index(FIELD_SIZE, [&](int i) {
    const int n = std::min<int>(fields.fort_distance[i], RAMP_REACH);
    const double k = 1 + excess * n / RAMP_REACH;
    fields.terrain_height[i] = static_cast<float>(fields.terrain_height[i] * k);
  });
  // Only a factor above 1 can lift the ground (at most about 35 before this
  // step) past PEAKS_FROM.
  if (relief > 1) keep_peaks_below_top(fields.terrain_height);
}

void lower_for_sea(TerrainFields& fields, int sea) {
  // The same blend as the relief's: nothing on the site, all of sea from 64
  // columns out. sea * n / 64 and h less it are exact in double, then stored
  // as a float; from 64 columns out that float is exact too (a float less a
  // whole number no larger than it), so the ground sinks by exactly sea. Land
  // that would go below the bottom layer stops on it; ground already below it
  // stays as it was.
  for_each_index(FIELD_SIZE, [&](int i) {
    const int n = std::min<int>(fields.fort_distance[i], RAMP_REACH);
    const double h = fields.terrain_height[i];
    const double lowered = h - static_cast<double>(sea) * n / RAMP_REACH;
    if (lowered >= 0)
      fields.terrain_height[i] = static_cast<float>(lowered);
    else if (h > 0)
      fields.terrain_height[i] = 0;
  });
}

}  // namespace zorv
