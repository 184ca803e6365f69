#include "map/map.h"

#include <sys/mman.h>

#include <algorithm>

// Aligned to 2 MiB so the kernel can back the map with huge pages: the map is
// touched once from start to end, and 40 faults cost far less than 20,480.
constexpr size_t HUGE_PAGE = size_t{2} << 20;
alignas(HUGE_PAGE) uint8_t solid_map[MAP_CELLS];
alignas(HUGE_PAGE) uint32_t color_map[MAP_CELLS];

void advise_map_memory() {
  // Only advice: where the kernel offers no huge pages, ordinary pages serve.
  madvise(solid_map, sizeof solid_map, MADV_HUGEPAGE);
  madvise(color_map, sizeof color_map, MADV_HUGEPAGE);
}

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
