// The terrain stage as generate_terrain runs it: the steps of terrain.h in
// their order with the same arithmetic, grouped into a few parallel loops
// over the rows of the fields (two for the usual map). Between two loops
// stands what needs more than a row: the reliefs' extremes, and a relief or
// sea other than the usual.
#include <algorithm>
#include <array>
#include <atomic>
#include <memory>

#include "terrain/terrain.h"
#include "terrain/terrain_rows.h"
#include "threads/worker_threads.h"

namespace zorv {

namespace {

// Every layer of steps 2 to 10, prepared from the stream in the order the
// steps draw.
struct PreparedLayers {
  NoiseLayer first;
  struct ShiftedLayer {
    uint32_t sx, sy;
    NoiseLayer noise;
  } octaves[4];
  LayerSum second, roughness, detail;
  bool with_detail;

  PreparedLayers(Random& random, bool detail_too) : with_detail(detail_too) {
    discard_first_draw(random);
    prepare_noise_layer(first, FIRST_RELIEF.frequency, FIRST_RELIEF.frequency, draw_layer_z(random), FIRST_RELIEF.lo,
                        FIRST_RELIEF.hi);
    for (int k = 0; k < 4; ++k) {
      octaves[k].sy = random.rand_u32();
      octaves[k].sx = random.rand_u32();
      const Octave& octave = RELIEF_OCTAVES[k];
      prepare_noise_layer(octaves[k].noise, octave.frequency, octave.frequency, draw_layer_z(random), 0, octave.hi);
    }
    prepare_layer_sum(second, SECOND_RELIEF, random);
    prepare_layer_sum(roughness, ROUGHNESS, random);
    if (with_detail) prepare_layer_sum(detail, COLOUR_DETAIL, random);
  }
};

// Row x of the first relief with the octaves stacked on it (steps 2 and 3).
// Octave k reads the row of the field below it that its shift brings to x,
// so the rows form a chain down to the first relief; as x runs over the map,
// every row of every level is made exactly once.
void stacked_relief_row(const PreparedLayers& layers, int x, float* out) {
  uint32_t rows[5];
  rows[4] = static_cast<uint32_t>(x);
  // Unsigned wrap-around is harmless: 512 divides 2^32.
  for (int k = 3; k >= 0; --k) rows[k] = (rows[k + 1] + layers.octaves[k].sx) % FIELD_SIDE;
  float below[FIELD_SIDE], shifted[FIELD_SIDE], noise[FIELD_SIDE];
  fill_noise_row(layers.first, static_cast<int>(rows[0]), below);
  for (int k = 0; k < 4; ++k) {
    const uint32_t sy = layers.octaves[k].sy;
    float* level = k == 3 ? out : below;
    for (uint32_t y = 0; y < FIELD_SIDE; ++y) shifted[y] = below[(y + sy) % FIELD_SIDE];
    fill_noise_row(layers.octaves[k].noise, static_cast<int>(rows[k + 1]), noise);
    add_scaled_row(shifted, noise, 1);
    std::copy_n(shifted, FIELD_SIDE, level);
  }
}

float* row_of(float* field, int x) { return field + x * FIELD_SIDE; }

constexpr int CHUNKS = FIELD_SIDE / ROWS_PER_CHUNK;
static_assert(FIELD_SIDE % ROWS_PER_CHUNK == 0);

// Step 11 inside the loop that makes the final heights: a row's colours
// read its own heights and those of the row before it, so the thread that
// finishes a chunk of rows colours all but its first row at once, and each
// chunk's first row is coloured by whichever of the two chunks it needs
// finishes last.
class ColoursBehindRows {
 public:
  ColoursBehindRows(Map& map, const TerrainFields& fields) : map_(map), fields_(fields) {}
  void chunk_final(int chunk) {
    const int first = chunk * ROWS_PER_CHUNK;
    for (int x = first + 1; x < first + ROWS_PER_CHUNK; ++x) ground_colours_row(map_, fields_, x);
    colour_first_row_once_final(chunk);
    colour_first_row_once_final((chunk + 1) % CHUNKS);
  }

 private:
  // Counted once for each of the two chunks the row needs: the second count
  // sees the first chunk's rows (acquire, release).
  void colour_first_row_once_final(int chunk) {
    if (final_chunks_[static_cast<size_t>(chunk)].fetch_add(1, std::memory_order_acq_rel) == 1)
      ground_colours_row(map_, fields_, chunk * ROWS_PER_CHUNK);
  }
  Map& map_;
  const TerrainFields& fields_;
  std::array<std::atomic<int>, CHUNKS> final_chunks_{};
};

// Steps 1 to 8c, and step 10's layers when the detail follows; then
// rows_after(x) for every row: in the same loop when no step over the whole
// field comes between (a relief of 1, no sea), as for the usual map, and
// then chunk_final(chunk) after each chunk's rows. Returns whether the rows
// after ran in that loop.
template <typename RowsAfter, typename ChunkFinal>
bool shape_relief(TerrainFields& fields, const PreparedLayers& layers, double relief, int sea,
                  const RowsAfter& rows_after, const ChunkFinal& chunk_final) {
  float lowest_heights[FIELD_SIDE], highest_heights[FIELD_SIDE], lowest_seconds[FIELD_SIDE];
  // Steps 2 to 4, and the distance from the fort site.
  for_each_index_balanced(FIELD_SIDE, ROWS_PER_CHUNK, [&](int x) {
    float* height = row_of(fields.terrain_height, x);
    float* second = row_of(fields.aux_field, x);
    stacked_relief_row(layers, x, height);
    sum_layer_row(layers.second, x, second, row_of(fields.layer_field, x));
    lowest_heights[x] = first_minimum(height, FIELD_SIDE);
    highest_heights[x] = first_maximum(height, FIELD_SIDE);
    lowest_seconds[x] = first_minimum(second, FIELD_SIDE);
    site_distance_row(fields.fort_distance, x);
  });
  // Step 5: both reliefs down to 0, the first one at most 32 high. Taking
  // the lowest height away keeps the heights in order, so the highest one
  // after it is the highest one before it, less the lowest.
  const float lowest_height = first_minimum(lowest_heights, FIELD_SIDE);
  const float lowest_second = first_minimum(lowest_seconds, FIELD_SIDE);
  float highest = first_maximum(highest_heights, FIELD_SIDE);
  subtract_from_row(&highest, lowest_height, 1);
  constexpr float FIRST_RELIEF_LIMIT = 32;
  const bool limited = highest > FIRST_RELIEF_LIMIT;
  const double q = static_cast<double>(FIRST_RELIEF_LIMIT) / highest;
  const bool rows_after_in_this_loop = relief == 1 && sea == 0;
  // Step 5 in rows, steps 6 to 8, step 10's layers and what follows.
  const auto relief_row = [&](int x) {
    float* height = row_of(fields.terrain_height, x);
    subtract_from_row(height, lowest_height);
    subtract_from_row(row_of(fields.aux_field, x), lowest_second);
    if (limited) scale_row(height, q);
    blend_relief_row(fields, x);
    level_fort_site_row(fields, x);
    terrace_fort_floor_row(fields, x);
    sum_layer_row(layers.roughness, x, row_of(fields.aux_field, x), row_of(fields.layer_field, x));
    roughen_low_ground_row(fields, x);
    // The detail does not depend on the heights; it is added after the ground is built.
    if (layers.with_detail)
      sum_layer_row(layers.detail, x, row_of(fields.aux_field, x), row_of(fields.layer_field, x));
    if (rows_after_in_this_loop) rows_after(x);
  };
  for_each_index_balanced(CHUNKS, 1, [&](int chunk) {
    for (int x = chunk * ROWS_PER_CHUNK; x < (chunk + 1) * ROWS_PER_CHUNK; ++x) relief_row(x);
    if (rows_after_in_this_loop) chunk_final(chunk);
  });
  if (rows_after_in_this_loop) return true;
  // Skipped, not run with a factor of 1, so the usual map takes no extra pass.
  if (relief != 1) scale_relief(fields, relief);
  if (sea != 0) lower_for_sea(fields, sea);
  for_each_index_balanced(FIELD_SIDE, ROWS_PER_CHUNK, rows_after);
  return false;
}

}  // namespace

void shape_ground(TerrainFields& fields, Random& random, double relief, int sea) {
  const auto layers = std::make_unique<PreparedLayers>(random, false);
  shape_relief(fields, *layers, relief, sea, [&](int x) { ground_heights_row(fields, x); }, [](int) {});
}

void generate_terrain(Map& map, Random& random, TerrainFields& fields, double relief, int sea, TerrainDrawing drawing) {
  const auto layers = std::make_unique<PreparedLayers>(random, true);
  const auto ground_row = [&](int x) {
    // The ground is final here; the colour detail after it only shades.
    if (drawing == TerrainDrawing::none)
      ground_heights_row(fields, x);
    else
      ground_columns_row(map, fields, x);
    add_scaled_row(row_of(fields.terrain_height, x), row_of(fields.aux_field, x), 2);
  };
  ColoursBehindRows colours(map, fields);
  const auto colour_chunk = [&](int chunk) {
    if (drawing == TerrainDrawing::whole) colours.chunk_final(chunk);
  };
  const bool coloured = shape_relief(fields, *layers, relief, sea, ground_row, colour_chunk);
  // After a relief or sea other than the usual, the colours have a loop of their own.
  if (drawing == TerrainDrawing::whole && !coloured) color_ground_columns(map, fields);
}

}  // namespace zorv
