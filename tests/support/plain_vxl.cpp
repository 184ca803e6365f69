// The encoder as first written: one voxel at a time through is_surface_voxel,
// on arrays flipped into file order. The writer must match it byte for byte.
#include <utility>

#include "support/test_support.h"

using zorv::Map;
using zorv::MAP_COLUMNS;
using zorv::MAP_HEIGHT;
using zorv::MAP_SIZE_X;
using zorv::MAP_SIZE_Y;

namespace {

bool solid_at(const Map& map, int x, int y, int z) {
  if (x < 0 || x >= MAP_SIZE_X || y < 0 || y >= MAP_SIZE_Y || z < 0 || z >= MAP_HEIGHT) return true;
  return map.solid(x, y, z);
}

// Tells the two kinds of solid voxel apart: hidden ones get no colour in the output.
bool hidden_solid(const Map& map, int x, int y, int z) { return map.solid(x, y, z) && !is_surface_voxel(map, x, y, z); }

// Writes z in [from, to), low byte first: 0x11223344 goes out as 44 33 22 11.
void put_colours(std::vector<uint8_t>& out, const Map& map, int x, int y, int from, int to) {
  for (int z = from; z < to; ++z) {
    const uint32_t colour = map.colour(x, y, z);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(colour >> shift));
  }
}

// Each pass writes one span: air up to s, a coloured run [s, t), hidden solid [t, b), then a
// coloured run [b, d). With surface at 10 to 12 and hidden solid below to the end, the header is
// 0, 10, 12, 0.
void encode_column(std::vector<uint8_t>& out, const Map& map, int x, int y) {
  int air_start = 0;
  for (;;) {
    int s = air_start;
    while (s < MAP_HEIGHT && !map.solid(x, y, s)) ++s;
    int t = s;
    while (t < MAP_HEIGHT && is_surface_voxel(map, x, y, t)) ++t;
    int b = t;
    while (b < MAP_HEIGHT && hidden_solid(map, x, y, b)) ++b;
    int d = b;
    while (d < MAP_HEIGHT && is_surface_voxel(map, x, y, d)) ++d;
    // A lower run that reaches the end of the column is left for the next pass, which writes it as
    // its upper run with no air before it.
    const int next = d == MAP_HEIGHT ? b : d;
    const int bottom_count = d == MAP_HEIGHT ? 0 : d - b;
    // The first byte counts four-byte units, header included; 0 marks the column's last span.
    out.push_back(static_cast<uint8_t>(next == MAP_HEIGHT ? 0 : (t - s) + bottom_count + 1));
    out.push_back(static_cast<uint8_t>(s));
    out.push_back(static_cast<uint8_t>(t - 1));
    out.push_back(static_cast<uint8_t>(air_start));
    put_colours(out, map, x, y, s, t);
    put_colours(out, map, x, y, b, b + bottom_count);
    if (next == MAP_HEIGHT) return;
    air_start = next;
  }
}

}  // namespace

int is_surface_voxel(const Map& map, int x, int y, int z) {
  if (!map.solid(x, y, z)) return 0;
  const bool covered = solid_at(map, x - 1, y, z) && solid_at(map, x + 1, y, z) && solid_at(map, x, y - 1, z) &&
                       solid_at(map, x, y + 1, z) && solid_at(map, x, y, z - 1) && solid_at(map, x, y, z + 1);
  return covered ? 0 : 1;
}

void flip_map_columns(Map& map) {
  for (int x = 0; x < MAP_SIZE_X; ++x)
    for (int y = 0; y < MAP_SIZE_Y; ++y) {
      uint64_t flipped = 0;
      for (int z = 0; z < MAP_HEIGHT; ++z) flipped |= uint64_t{map.solid(x, y, z)} << (MAP_HEIGHT - 1 - z);
      if (!map.single_colour(x, y)) {
        // The buffer is needed because filling z in place would overwrite a colour still to be
        // read for its mirror position. Single-colour columns read the same either way and skip
        // this.
        uint32_t colours[MAP_HEIGHT];
        for (int z = 0; z < MAP_HEIGHT; ++z) colours[z] = map.colour(x, y, MAP_HEIGHT - 1 - z);
        for (int z = 0; z < MAP_HEIGHT; ++z) map.fill_column(x, y, z, z, colours[z]);
      }
      map.set_solid_column(x, y, flipped);
    }
}

// The whole map is flipped before any column is encoded, because the surface test looks into
// neighbouring columns.
std::vector<uint8_t> plain_vxl_bytes(Map& map) {
  flip_map_columns(map);
  std::vector<uint8_t> out;
  for (int y = 0; y < MAP_SIZE_Y; ++y)
    for (int x = 0; x < MAP_SIZE_X; ++x) encode_column(out, map, x, y);
  flip_map_columns(map);
  return out;
}
