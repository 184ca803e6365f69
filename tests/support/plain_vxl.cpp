// The encoder as first written: one voxel at a time through is_surface_voxel,
// on arrays flipped into file order. The writer must match it byte for byte.
#include <utility>

#include "map/map.h"
#include "support/test_support.h"

namespace {

bool hidden_solid(int x, int y, int z) { return solid_map[map_index(x, y, z)] && !is_surface_voxel(x, y, z); }

void put_colours(std::vector<uint8_t>& out, int x, int y, int from, int to) {
  for (int z = from; z < to; ++z) {
    const uint32_t colour = color_map[map_index(x, y, z)];
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(colour >> shift));
  }
}

void encode_column(std::vector<uint8_t>& out, int x, int y) {
  int air_start = 0;
  for (;;) {
    int s = air_start;
    while (s < MAP_HEIGHT && !solid_map[map_index(x, y, s)]) ++s;
    int t = s;
    while (t < MAP_HEIGHT && is_surface_voxel(x, y, t)) ++t;
    int b = t;
    while (b < MAP_HEIGHT && hidden_solid(x, y, b)) ++b;
    int d = b;
    while (d < MAP_HEIGHT && is_surface_voxel(x, y, d)) ++d;
    const int next = d == MAP_HEIGHT ? b : d;
    const int bottom_count = d == MAP_HEIGHT ? 0 : d - b;
    out.push_back(static_cast<uint8_t>(next == MAP_HEIGHT ? 0 : (t - s) + bottom_count + 1));
    out.push_back(static_cast<uint8_t>(s));
    out.push_back(static_cast<uint8_t>(t - 1));
    out.push_back(static_cast<uint8_t>(air_start));
    put_colours(out, x, y, s, t);
    put_colours(out, x, y, b, b + bottom_count);
    if (next == MAP_HEIGHT) return;
    air_start = next;
  }
}

}  // namespace

void flip_map_columns() {
  for (int column = 0; column < MAP_COLUMNS; ++column) {
    const int base = column * MAP_HEIGHT;
    for (int z = 0; z < MAP_HEIGHT / 2; ++z) {
      std::swap(solid_map[base + z], solid_map[base + MAP_HEIGHT - 1 - z]);
      std::swap(color_map[base + z], color_map[base + MAP_HEIGHT - 1 - z]);
    }
  }
}

std::vector<uint8_t> plain_vxl_bytes() {
  flip_map_columns();
  std::vector<uint8_t> out;
  for (int y = 0; y < MAP_SIZE_Y; ++y)
    for (int x = 0; x < MAP_SIZE_X; ++x) encode_column(out, x, y);
  flip_map_columns();
  return out;
}
