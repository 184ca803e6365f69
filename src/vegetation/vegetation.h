// Trees and bushes on a 6-column grid, thinning out towards high x.
#pragma once

#include <cstdint>

#include "map/map.h"
#include "random/rng.h"
#include "terrain/terrain.h"

namespace zorv {

// What was planted, for tools that describe a map; counting changes no draw.
struct PlantCounts {
  uint64_t trees = 0;
  uint64_t large_bushes = 0;
  uint64_t small_bushes = 0;
};

// Reads the terrain's terrain_height and ground_height; writes only plants.
// trees is Options::trees (0 to 3): every row's density is scaled by it, up
// to 1; at 1 the vegetation is the usual one. With counts, adds what it plants
// to them.
void plant_vegetation(Map& map, Random& random, const TerrainFields& terrain, double trees = 1,
                      PlantCounts* counts = nullptr);

// The chance that a grid point of row x is considered for a plant at all:
// 0.7 at low x, falling to 0 from x = 498 on.
double vegetation_density(int32_t x);

// The density of row x scaled by trees, in double and held at 1.
double scaled_vegetation_density(int32_t x, double trees);

}  // namespace zorv
