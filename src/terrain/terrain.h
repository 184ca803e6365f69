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

void stack_octaves();
void blend_relief();
void mark_fort_site();
void level_fort_site();
void terrace_fort_floor();
void roughen_low_ground();
void build_ground_columns();
void add_color_detail();
void color_ground_columns();

void generate_terrain();
