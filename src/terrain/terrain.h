// The terrain stage: heightfield synthesis, the fort site, ground and colours.
#pragma once

#include <cstdint>
#include <memory>

#include "map/map.h"
#include "random/rng.h"

namespace zorv {

// A field holds one 32-bit float per column, entry x * 512 + y.
constexpr int FIELD_SIZE = MAP_COLUMNS;

// The terrain's working fields for one map. The stages after the terrain read
// terrain_height and ground_height, which nothing changes afterwards.
struct TerrainFields {
  float terrain_height[FIELD_SIZE];
  float aux_field[FIELD_SIZE];
  float layer_field[FIELD_SIZE];
  int32_t ground_height[FIELD_SIZE];
  uint8_t fort_distance[FIELD_SIZE];
};

// Left uncleared: every step writes a field in full before it reads it. Throws
// std::bad_alloc.
std::unique_ptr<TerrainFields> make_terrain_fields();

extern const int32_t blend_profile[17];

double smoothstep(float a);

void fill_noise_field(float* dst, int32_t fx, int32_t fy, float z, float lo, float hi);
void copy_shifted(float* dst, const float* src, uint32_t sx, uint32_t sy);
void add_scaled(float* dst, const float* src, float k);
void subtract_minimum(float* f);
void limit_maximum(float* f, float limit);

// The steps of generate_terrain, in the order it runs them; tests call them
// one by one to look at the heightfield between steps. Outside a parallel
// region they run on the calling thread alone.
void discard_first_draw(Random& random);                        // 1: the first draw has no effect on the map
void lay_first_relief(TerrainFields& fields, Random& random);   // 2
void stack_octaves(TerrainFields& fields, Random& random);      // 3
void lay_second_relief(TerrainFields& fields, Random& random);  // 4
void settle_reliefs(TerrainFields& fields);  // 5: both reliefs down to 0, the first one at most 32 high
void blend_relief(TerrainFields& fields);    // 6
void mark_fort_site(TerrainFields& fields);  // 7
void level_fort_site(TerrainFields& fields);
void terrace_fort_floor(TerrainFields& fields);
void roughen_low_ground(TerrainFields& fields, Random& random);    // 8
void scale_relief(TerrainFields& fields, double relief);           // 8b: only for a relief other than 1
void build_ground_columns(Map& map, TerrainFields& fields);        // 9
void add_color_detail(TerrainFields& fields, Random& random);      // 10
void color_ground_columns(Map& map, const TerrainFields& fields);  // 11

// Weight of the second relief in the blend of column x.
double blend_weight(int x);
// Width of the band over which the relief returns around the fort site, per x.
double fort_ramp_width(int x);

// The ground's highest level when the relief is scaled: the top layer stays air.
constexpr float SCALED_RELIEF_CEILING = 62;

// relief is Options::relief (0.25 to 4); at 1 the terrain is the usual one.
// Runs all its steps in one parallel region.
void generate_terrain(Map& map, Random& random, TerrainFields& fields, double relief = 1);
// The steps themselves, for every thread of a team (or one thread alone):
// each step's loops are shared out with barriers between them, and each draw
// is made once.
void generate_terrain_steps(Map& map, Random& random, TerrainFields& fields, double relief);

}  // namespace zorv
