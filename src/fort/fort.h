// The fort: drawing primitives, its buildings and its fixed layout.
#pragma once

#include <cstdint>

#include "map/map.h"
#include "random/rng.h"

namespace zorv {

void fill_line_x(Map& map, int32_t x0, int32_t x1, int32_t y, int32_t z0, int32_t z1, uint32_t colour);
void fill_line_y(Map& map, int32_t x, int32_t y0, int32_t y1, int32_t z0, int32_t z1, uint32_t colour);
void draw_wall_ring(Map& map, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t ztop, uint32_t colour);
void draw_battlements(Map& map, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t ztop, uint32_t colour);
void fill_box(Map& map, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z0, int32_t z1, uint32_t colour);
void fill_block5(Map& map, int32_t x, int32_t y, int32_t z, uint32_t colour);
void draw_stair(Map& map, int32_t x, int32_t y, int32_t zlow, int32_t ztop, int32_t dx, int32_t half_width,
                uint32_t colour);
int32_t rand_range(Random& random, int32_t lo, int32_t hi);

// With narrow_doors, adds the walls of a hall whose door was due but which
// are too short for one (counting changes no draw).
void build_enclosure(Map& map, Random& random, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int courtyard,
                     int* narrow_doors = nullptr);
// The fort reads nothing of the map; it is the last stage to draw.
void build_fort(Map& map, Random& random, int* narrow_doors = nullptr);

}  // namespace zorv
