// One map's run: the three stages in their fixed order on one stream, then the
// start-region outlines. The fields stay with the caller, so that tests can
// look at what the terrain left behind.
#pragma once

#include "map/map.h"
#include "random/rng.h"
#include "terrain/terrain.h"
#include "zorv/generator.hpp"

namespace zorv {

// The stream must be seeded already; the map's old contents do not matter.
// The options' settings must be in range (check_options).
void generate_map(Map& map, Random& random, TerrainFields& fields, const Options& options);

// Paints the outlines of the two start regions into the colours over every z;
// solidity stays as it is, so they show only where voxels are solid.
void paint_start_regions(Map& map);

}  // namespace zorv
