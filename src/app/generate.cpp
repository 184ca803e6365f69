/*
 * Runs terrain, vegetation and fort in that order, then, if draw_start_regions is set, recolours
 * the region outlines. Painting overwrites the colours of whole columns, so it comes after the
 * stages.
 */
#include "app/generate.h"

#include "fort/fort.h"
#include "map/map.h"
#include "terrain/terrain.h"
#include "vegetation/vegetation.h"

int draw_start_regions = 0;

namespace {

constexpr uint32_t BLUE = 0x806060ffu;
constexpr uint32_t GREEN = 0x8030d030u;

// Colours only: the outlines show where the stages left solid voxels.
void paint_run(int x0, int x1, int y0, int y1, uint32_t colour) {
  // Both ends are inclusive, so equal ends give a line one voxel wide.
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y)
      for (int z = 0; z < MAP_HEIGHT; ++z) color_map[map_index(x, y, z)] = colour;
}

}  // namespace

void paint_start_regions() {
  paint_run(128, 128, 128, 383, BLUE);
  paint_run(16, 127, 128, 128, BLUE);
  paint_run(16, 127, 384, 384, BLUE);
  paint_run(384, 384, 128, 383, GREEN);
  paint_run(384, 495, 128, 128, GREEN);
  paint_run(384, 495, 384, 384, GREEN);
}

void generate_map() {
  advise_map_memory();
  generate_terrain();
  plant_vegetation();
  build_fort();
  if (draw_start_regions) paint_start_regions();
}
