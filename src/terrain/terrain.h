// The terrain stage: heightfield synthesis, the fort site, ground and colours.
#pragma once

#include <cstdint>

#include "map/map.h"

// A field holds one 32-bit float per column, entry x * 512 + y.
constexpr int FIELD_SIZE = MAP_COLUMNS;

extern float terrain_height[FIELD_SIZE];
extern float aux_field[FIELD_SIZE];
extern float layer_field[FIELD_SIZE];
extern int32_t ground_height[FIELD_SIZE];
extern uint8_t fort_distance[FIELD_SIZE];
extern const int32_t blend_profile[17];

double smoothstep(float a);

void fill_noise_field(float* dst, int32_t fx, int32_t fy, float z, float lo, float hi);
void copy_shifted(float* dst, const float* src, uint32_t sx, uint32_t sy);
void add_scaled(float* dst, const float* src, float k);
void subtract_minimum(float* f);
void limit_maximum(float* f, float limit);

// The steps of generate_terrain, in the order it runs them; tests call them
// one by one to look at the heightfield between steps.
void discard_first_draw();   // 1: the first draw of the stream has no effect on the map
void lay_first_relief();     // 2
void stack_octaves();        // 3
void lay_second_relief();    // 4
void settle_reliefs();       // 5: both reliefs down to 0, the first one at most 32 high
void blend_relief();         // 6
void mark_fort_site();       // 7
void level_fort_site();
void terrace_fort_floor();
void roughen_low_ground();   // 8
void build_ground_columns(); // 9
void add_color_detail();     // 10
void color_ground_columns(); // 11

// Weight of the second relief in the blend of column x.
double blend_weight(int x);
// Width of the band over which the relief returns around the fort site, per x.
double fort_ramp_width(int x);

void generate_terrain();
