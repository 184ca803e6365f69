// The fort: drawing primitives, its buildings and its fixed layout.
#pragma once

#include <cstdint>

void fill_line_x(int32_t x0, int32_t x1, int32_t y, int32_t z0, int32_t z1, uint32_t colour);
void fill_line_y(int32_t x, int32_t y0, int32_t y1, int32_t z0, int32_t z1, uint32_t colour);
void draw_wall_ring(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t ztop, uint32_t colour);
void draw_battlements(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t ztop, uint32_t colour);
void fill_box(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z0, int32_t z1, uint32_t colour);
void fill_block5(int32_t x, int32_t y, int32_t z, uint32_t colour);
void draw_stair(int32_t x, int32_t y, int32_t zlow, int32_t ztop, int32_t dx, int32_t half_width, uint32_t colour);
int32_t rand_range(int32_t lo, int32_t hi);

void build_enclosure(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int courtyard);
void build_fort();
