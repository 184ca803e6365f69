// One map's run: the three stages in their fixed order on one stream, then the
// start-region outlines. The fields stay with the caller, so that tests can
// look at what the terrain left behind.
#pragma once

#include "map/map.h"
#include "random/rng.h"
#include "terrain/terrain.h"
#include "vegetation/vegetation.h"
#include "zorv/generator.hpp"

namespace zorv {

// What a run did, for tools that describe maps. Filling it changes no byte
// of the map and no draw.
struct RunCounts {
  uint64_t terrain_draws = 0;
  uint64_t vegetation_draws = 0;
  uint64_t fort_draws = 0;
  PlantCounts plants;
  // Hall walls whose door was due but that are too short for a door.
  int narrow_doors = 0;
};

// The stream must be seeded already; the map's old contents do not matter.
// The options' settings must be in range (check_options). With counts, fills
// them in.
// until: how far the run goes, for tools that need only the first stages'
// figures; the stages it runs are exactly those of a whole run, with the same
// draws and counts (the plants and the fort read no voxel), but a run that
// stops early leaves the ground undrawn, as said below: the map's voxels are
// then of no use, or (solids) only its solidity is.
enum class RunUntil {
  vegetation,  // stops after the plants; no ground drawn
  fort,        // stops after the fort; no ground drawn
  solids,      // stops after the fort; the ground's solid voxels drawn, not its colours
  whole,
};
void generate_map(Map& map, Random& random, TerrainFields& fields, const Options& options,
                  RunCounts* counts = nullptr, RunUntil until = RunUntil::whole);

// Paints the outlines of the two start regions into the colours over every z;
// solidity stays as it is, so they show only where voxels are solid.
void paint_start_regions(Map& map);

}  // namespace zorv
