// The terrain stage: heightfield synthesis, the fort site, ground and colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "map/map.h"
#include "random/rng.h"

namespace zorv {

// A field holds one value per column, entry x * FIELD_SIDE + y; the map is square.
constexpr int FIELD_SIDE = MAP_SIZE_X;
static_assert(MAP_SIZE_Y == FIELD_SIDE);
constexpr int FIELD_SIZE = MAP_COLUMNS;

// The terrain's working fields for one map. The stages after the terrain read
// terrain_height and ground_height, which nothing changes afterwards.
struct TerrainFields {
  float terrain_height[FIELD_SIZE];
  float aux_field[FIELD_SIZE];
  float layer_field[FIELD_SIZE];
  int32_t ground_height[FIELD_SIZE];
  uint8_t fort_distance[FIELD_SIZE];

  // On large pages where the system has them, as the map's columns are.
  static void* operator new(std::size_t bytes) { return detail::allocate_large(bytes); }
  static void operator delete(void* block, std::size_t bytes) noexcept { detail::free_large(block, bytes); }
};

// Left uncleared: every step writes a field in full before it reads it. Throws
// std::bad_alloc.
std::unique_ptr<TerrainFields> make_terrain_fields();

extern const int32_t blend_profile[17];

// Inline so that loops over whole fields can run several values per instruction.
inline double smoothstep(float a) {
  if (a < 0) return 0;
  if (a > 1) return 1;
  const double v = a;
  return 3 * (v * v) - 2 * ((v * v) * v);
}

void fill_noise_field(float* dst, int32_t fx, int32_t fy, float z, float lo, float hi);
void copy_shifted(float* dst, const float* src, uint32_t sx, uint32_t sy);
void add_scaled(float* dst, const float* src, float k);
void subtract_minimum(float* f);
void limit_maximum(float* f, float limit);
// The field's highest value, the same at every thread count.
float field_maximum(const float* f);

// The steps of generate_terrain, in the order it runs them; tests call them
// one by one to look at the heightfield between steps.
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
void lower_for_sea(TerrainFields& fields, int sea);                // 8c: only for a sea above 0
void build_ground_columns(Map& map, TerrainFields& fields);        // 9
// Step 9's ground heights alone, into ground_height, without the map.
void set_ground_heights(TerrainFields& fields);
// A column's ground: the heightfield truncated, never below the bottom layer.
inline int ground_level(float terrain_height) {
  const int h = static_cast<int>(terrain_height);
  return h < 0 ? 0 : h;
}
void add_color_detail(TerrainFields& fields, Random& random);      // 10
void color_ground_columns(Map& map, const TerrainFields& fields);  // 11

// Weight of the second relief in the blend of column x.
double blend_weight(int x);
// Width of the band over which the relief returns around the fort site, per x.
double fort_ramp_width(int x);

// A relief above 1 keeps its peaks below the top layers: heights up to
// PEAKS_FROM stay as they are, and when the scaled field rises above
// HIGHEST_PEAK the heights above PEAKS_FROM are scaled down in proportion so
// that the field's highest point lands on HIGHEST_PEAK (ground 61).
constexpr double PEAKS_FROM = 48;
constexpr float HIGHEST_PEAK = 61.5f;

// How much of the ground generate_terrain draws into the map: all of it; its
// solid voxels only (the colours stay as the map held them); nothing. The
// fields and draws are the same either way: figures that read only the
// solidity, or no voxel at all, need no more.
enum class TerrainDrawing { whole, solid_only, none };

// relief is Options::relief (0.25 to 4) and sea Options::sea (0 to 32); at
// 1 and 0 the terrain is the usual one.
void generate_terrain(Map& map, Random& random, TerrainFields& fields, double relief = 1, int sea = 0,
                      TerrainDrawing drawing = TerrainDrawing::whole);

// The terrain's ground heights (ground_height) as generate_terrain leaves
// them, without drawing the map: for figures that need only the ground. The
// stream stops before the colour detail's draws, so no stage may follow.
void shape_ground(TerrainFields& fields, Random& random, double relief = 1, int sea = 0);

}  // namespace zorv
