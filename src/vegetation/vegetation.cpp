#include "vegetation/vegetation.h"

#include <algorithm>

#include "zorv/layout.hpp"

namespace zorv {

namespace {

constexpr int32_t GRID_STEP = 6;

constexpr uint32_t TRUNK_COLOUR = 0x80604020u;
constexpr uint32_t CROWN_COLOUR = 0x80507040u;
constexpr uint32_t LARGE_BUSH_COLOUR = 0x80206020u;
constexpr uint32_t SMALL_BUSH_COLOUR = 0x80204020u;

// Held as a float on purpose: the density curve of every map depends on it.
constexpr float DENSITY_FALL = 1.55f;
constexpr double SLOPE_LIMIT = 0.35;
constexpr int32_t LOWEST_GROUND = 2;
constexpr int32_t HIGHEST_GROUND = 58;
// A tree is 8 voxels tall above its ground at most; it must stay inside the map.
constexpr int32_t TREE_HEIGHT = 8;

int32_t column(int32_t x, int32_t y) { return x * MAP_SIZE_Y + y; }

// The fort stands here: these grid points are left out altogether, without
// even a density draw.
bool in_fort_zone(int32_t x, int32_t y) { return PLANT_FREE_ZONE.contains(x, y); }

// What planting needs: the map it plants into, the stream it draws from and
// the terrain it stands on.
struct Planting {
  Map& map;
  Random& random;
  const TerrainFields& terrain;
  PlantCounts* counts;
};

void count(PlantCounts* counts, uint64_t PlantCounts::*kind) {
  if (counts) ++(counts->*kind);
}

// A forward difference in x and a backward one in y.
bool is_gentle_slope(const TerrainFields& terrain, int32_t px, int32_t py) {
  const double here = terrain.terrain_height[column(px, py)];
  const double sx = here - terrain.terrain_height[column(px + 1, py)];
  const double sy = here - terrain.terrain_height[column(px, py - 1)];
  return sy * sy + sx * sx < SLOPE_LIMIT;
}

struct CrownRing {
  int32_t dx, dy, layers_above_base;
};

// The crown: four layers over the trunk, thinning to one at distance 2.
constexpr CrownRing CROWN[] = {
    {0, 0, 3},
    {-1, 0, 2}, {1, 0, 2}, {0, -1, 2}, {0, 1, 2},
    {-1, -1, 1}, {-1, 1, 1}, {1, -1, 1}, {1, 1, 1},
    {-2, -1, 0}, {-2, 0, 0}, {-2, 1, 0}, {2, -1, 0}, {2, 0, 0}, {2, 1, 0},
    {-1, -2, 0}, {0, -2, 0}, {1, -2, 0}, {-1, 2, 0}, {0, 2, 0}, {1, 2, 0},
};

void plant_tree(Planting& p, int32_t px, int32_t py, int32_t g) {
  p.map.fill_column(px, py, g + 1, g + 4, TRUNK_COLOUR);
  const int32_t crown_base = (p.random.rand_u32() & 4u) ? g + 3 : g + 4;
  for (const CrownRing& part : CROWN)
    p.map.fill_column(px + part.dx, py + part.dy, crown_base, crown_base + part.layers_above_base, CROWN_COLOUR);
}

// Every column starts on the ground of the first one, so on uneven ground the
// bush sinks in or floats.
void plant_large_bush(Planting& p, int32_t px, int32_t py, int32_t g) {
  const int32_t columns[4][2] = {{px, py}, {px + 1, py}, {px, py + 1}, {px + 1, py + 1}};
  for (const auto& c : columns) {
    const int32_t top = g + 2 + static_cast<int32_t>(p.random.rand_u32() & 1u);
    p.map.fill_column(c[0], c[1], g + 1, top, LARGE_BUSH_COLOUR);
  }
}

void plant_small_bush(Planting& p, int32_t px, int32_t py, int32_t g) {
  const int32_t top = g + 2 + static_cast<int32_t>(p.random.rand_u32() & 1u);
  p.map.fill_column(px, py, g + 1, top, SMALL_BUSH_COLOUR);
}

// The order of the draws here fixes the stream for the fort that follows.
void visit_grid_point(Planting& p, int32_t x, int32_t y, double density) {
  if (p.random.rand_float() >= density) return;
  const int32_t px = x + static_cast<int32_t>(p.random.rand_u32() & 3u);
  const int32_t py = y + static_cast<int32_t>(p.random.rand_u32() & 3u);
  if (!is_gentle_slope(p.terrain, px, py)) return;
  const int32_t g = p.terrain.ground_height[column(px, py)];
  if (g < LOWEST_GROUND || g > HIGHEST_GROUND) return;

  const double chance = 0.75 * density;
  // The tree draw is spent even where the ground is too high for a tree.
  if (p.random.rand_float() < chance && g + TREE_HEIGHT < MAP_HEIGHT) {
    plant_tree(p, px, py, g);
    count(p.counts, &PlantCounts::trees);
  } else if (p.random.rand_float() < chance) {
    plant_large_bush(p, px, py, g);
    count(p.counts, &PlantCounts::large_bushes);
  } else {
    plant_small_bush(p, px, py, g);
    count(p.counts, &PlantCounts::small_bushes);
  }
}

}  // namespace

double vegetation_density(int32_t x) {
  const float f = static_cast<float>(1.5 - (x * (1.0 / 512)) * static_cast<double>(DENSITY_FALL));
  return smoothstep(f) * 0.7;
}

double scaled_vegetation_density(int32_t x, double trees) {
  // At trees = 1 this is the density itself: it never exceeds 0.7.
  return std::min(vegetation_density(x) * trees, 1.0);
}

void plant_vegetation(Map& map, Random& random, const TerrainFields& terrain, double trees, PlantCounts* counts) {
  Planting p{map, random, terrain, counts};
  for (int32_t x = GRID_STEP; x + 7 < MAP_SIZE_X; x += GRID_STEP) {
    // A density of 0 still spends each grid point's density draw.
    const double density = scaled_vegetation_density(x, trees);
    for (int32_t y = GRID_STEP; y + 7 < MAP_SIZE_Y; y += GRID_STEP) {
      if (in_fort_zone(x, y)) continue;
      visit_grid_point(p, x, y, density);
    }
  }
}

}  // namespace zorv
