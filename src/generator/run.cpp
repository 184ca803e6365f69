#include "generator/run.h"

#include "fort/fort.h"
#include "generator/turn_map.h"
#include "vegetation/vegetation.h"
#include "zorv/layout.hpp"

namespace zorv {

namespace {

// Colours only: the outlines show where the stages left solid voxels.
void paint_run(Map& map, const Rect& run, uint32_t colour) {
  for (int x = run.x0; x <= run.x1; ++x)
    for (int y = run.y0; y <= run.y1; ++y) map.paint_column(x, y, colour);
}

}  // namespace

void paint_start_regions(Map& map) {
  for (const StartRegion& region : START_REGIONS)
    for (const Rect& run : region.outline) paint_run(map, run, region.outline_colour);
}

void generate_map(Map& map, Random& random, TerrainFields& fields, const Options& options, RunCounts* counts,
                  RunUntil until) {
  if (counts) *counts = RunCounts{};
  const uint64_t at_start = random.draws_since_seed();
  // A map made before leaves nothing behind: every column and the side table start empty.
  map.clear();
  generate_terrain(map, random, fields, options.relief, options.sea,
                   until == RunUntil::whole    ? TerrainDrawing::whole
                   : until == RunUntil::solids ? TerrainDrawing::solid_only
                                               : TerrainDrawing::none);
  const uint64_t after_terrain = random.draws_since_seed();
  plant_vegetation(map, random, fields, options.trees, counts ? &counts->plants : nullptr);
  const uint64_t after_vegetation = random.draws_since_seed();
  if (counts) {
    counts->terrain_draws = after_terrain - at_start;
    counts->vegetation_draws = after_vegetation - after_terrain;
  }
  if (until == RunUntil::vegetation) return;
  // The fort draws last, so leaving it out changes nothing before it.
  if (!options.no_fort) build_fort(map, random, counts ? &counts->narrow_doors : nullptr);
  if (counts) counts->fort_draws = random.draws_since_seed() - after_vegetation;
  if (until != RunUntil::whole) return;
  if (options.start_regions) paint_start_regions(map);
  // Turned last, so every stage draws the map as laid out in zorv/layout.hpp.
  turn_map(map, options.fort_side);
}

}  // namespace zorv
