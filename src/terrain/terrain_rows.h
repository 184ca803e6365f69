// The terrain's steps one row of the fields at a time (row x holds entries
// x * FIELD_SIDE to x * FIELD_SIDE + FIELD_SIDE - 1). A step that needs only
// row x of what came before can run in the same parallel loop as the steps
// before and after it: each loop is a wake-up of every worker, and the whole
// terrain runs in a few of them instead of one per step.
#pragma once

#include <cstdint>

#include "random/noise.h"
#include "random/rng.h"
#include "terrain/terrain.h"

namespace zorv {

// A noise layer: its lattice frequency on both axes and its range.
struct LayerSpec {
  int32_t frequency;
  float lo, hi;
};

// One layer of noise, prepared once for all of its rows.
struct NoiseLayer {
  int32_t fx;
  float ax, range, lo;
  NoiseAxisRow ys;
  NoiseAxisPoint zs;
};
void prepare_noise_layer(NoiseLayer& layer, int32_t fx, int32_t fy, float z, float lo, float hi);
// Row x of the layer into row (FIELD_SIDE entries).
void fill_noise_row(const NoiseLayer& layer, int x, float* row);

// Three layers summed: the first one written, the other two added in turn.
struct LayerSum {
  NoiseLayer layers[3];
};
// Takes one draw per layer, in order.
void prepare_layer_sum(LayerSum& sum, const LayerSpec (&specs)[3], Random& random);
// Row x of the sum into sum_row; layer_row ends holding row x of the last layer.
void sum_layer_row(const LayerSum& sum, int x, float* sum_row, float* layer_row);

// Each layer looks at its own slice of the three-dimensional noise: one draw.
float draw_layer_z(Random& random);

// The first relief, and the octaves stacked on it: each one shifted by two
// draws (y first) and a layer from 0 to hi added, its z drawn after them.
struct Octave {
  int32_t frequency;
  float hi;
};
extern const LayerSpec FIRST_RELIEF;
extern const Octave RELIEF_OCTAVES[4];
extern const LayerSpec SECOND_RELIEF[3];
extern const LayerSpec ROUGHNESS[3];
extern const LayerSpec COLOUR_DETAIL[3];

// One row of add_scaled.
void add_scaled_row(float* dst, const float* src, float k);
// One row of subtract_minimum's subtraction (or the first count entries).
void subtract_from_row(float* row, float m, int count = FIELD_SIDE);
// One row of limit_maximum's scaling by q.
void scale_row(float* row, double q);
// The first value no later one beats, as one scan in order finds it; row
// results combined the same way give the whole field's.
float first_minimum(const float* values, int count);
float first_maximum(const float* values, int count);

// The per-row bodies of the steps of the same names.
void blend_relief_row(TerrainFields& fields, int x);
void level_fort_site_row(TerrainFields& fields, int x);
void terrace_fort_floor_row(TerrainFields& fields, int x);
void roughen_low_ground_row(TerrainFields& fields, int x);

// Steps 9 and 11 a row at a time: the ground heights alone, the ground heights
// with the row's solid columns, and the row's colours (which read row x - 1
// of the final heights too).
void ground_heights_row(TerrainFields& fields, int x);
void ground_columns_row(Map& map, TerrainFields& fields, int x);
void ground_colours_row(Map& map, const TerrainFields& fields, int x);

// The loops over rows hand them out a few at a time to whichever thread is
// free: a thread that shares its core with other work, or wakes up late,
// then holds a loop up by a few rows, not by its whole share.
constexpr int ROWS_PER_CHUNK = 4;

// Row x of the distance from the fort site as mark_fort_site and
// level_fort_site make it before they level (far away counting as 255),
// without the site mask.
void site_distance_row(uint8_t* fort_distance, int x);

}  // namespace zorv
