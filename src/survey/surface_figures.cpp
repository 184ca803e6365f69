/*
 * Measures a decoded map of any size by the top voxel of each column. One pass over the map
 * gathers height, water and slope together, and region_mean then goes over each start region on
 * its own.
 */
#include <algorithm>
#include <bit>
#include <cstdlib>

#include "survey/file_survey.h"
#include "zorv/layout.hpp"

namespace zorv {

namespace {

// A column without a solid voxel counts as the bottom layer's height here.
int top_height(const VxlMap& map, int x, int y) { return std::max(0, vxl_column_height(map, x, y)); }

// The area's bounds are inclusive and are clipped to the map, so a smaller map averages only the
// columns it has; a region wholly outside gives 0.
double region_mean(const VxlMap& map, const Rect& area) {
  std::uint64_t sum = 0, columns = 0;
  for (int x = area.x0; x <= area.x1 && x < map.size_x; ++x)
    for (int y = area.y0; y <= area.y1 && y < map.size_y; ++y) sum += static_cast<std::uint64_t>(top_height(map, x, y)), ++columns;
  return columns ? static_cast<double>(sum) / static_cast<double>(columns) : 0;
}

}  // namespace

FileSurveyRow surface_figures(const VxlMap& map) {
  FileSurveyRow row;
  std::uint64_t sum = 0, water = 0, slope = 0, pairs = 0;
  int highest = 0;
  for (int y = 0; y < map.size_y; ++y)
    for (int x = 0; x < map.size_x; ++x) {
      const int h = top_height(map, x, y);
      sum += static_cast<std::uint64_t>(h);
      // Height 0 alone is not enough, since top_height also gives 0 for an empty column.
      water += map.solid[map.column_index(x, y)] && h == 0;
      highest = std::max(highest, h);
      // Looking only towards higher x and y counts each pair once: a 3 by 2 map has 4 + 3 = 7
      // pairs.
      if (x + 1 < map.size_x) slope += static_cast<std::uint64_t>(std::abs(top_height(map, x + 1, y) - h)), ++pairs;
      if (y + 1 < map.size_y) slope += static_cast<std::uint64_t>(std::abs(top_height(map, x, y + 1) - h)), ++pairs;
    }
  const double columns = static_cast<double>(map.columns());
  row.surface_max = highest;
  row.surface_mean = static_cast<double>(sum) / columns;
  row.water_share = static_cast<double>(water) / columns;
  row.surface_slope = pairs ? static_cast<double>(slope) / static_cast<double>(pairs) : 0;
  row.blue_surface_mean = region_mean(map, START_REGIONS[0].area);
  row.green_surface_mean = region_mean(map, START_REGIONS[1].area);
  return row;
}

}  // namespace zorv
