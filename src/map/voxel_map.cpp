#include "map/map.h"

#include <algorithm>

uint8_t solid_map[MAP_CELLS];
uint32_t color_map[MAP_CELLS];

void fill_column(int32_t x, int32_t y, int32_t z0, int32_t z1, uint32_t colour) {
  // A guard, not a feature: no caller leaves the map, but nothing may ever be
  // written outside the arrays.
  if (x < 0 || x >= MAP_SIZE_X || y < 0 || y >= MAP_SIZE_Y) return;
  z0 = std::max(z0, 0);
  z1 = std::min(z1, MAP_HEIGHT - 1);
  if (z1 < z0) return;
  const int first = map_index(x, y, z0);
  const int count = z1 - z0 + 1;
  std::fill_n(solid_map + first, count, colour != 0 ? 1 : 0);
  std::fill_n(color_map + first, count, colour);
}
