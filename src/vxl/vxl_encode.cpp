#include "map/column_spans.h"
#include "vxl/vxl.h"

namespace zorv {

namespace {

void put_u32_le(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The stored colours of voxels from..to-1; top_fill stands in for the top
// layer's voxel when the encoder gave it a colour the map does not store.
void put_colours(std::vector<uint8_t>& out, const VxlMap& map, int column, int from, int to, bool fill_top,
                 uint32_t top_fill) {
  for (int z = from; z < to; ++z) put_u32_le(out, fill_top && z == 0 ? top_fill : map.colour_at(column, z));
}

// Spans cut as the generator's writer cuts them, with "has a stored colour"
// in place of "exposed".
struct RecordWriter {
  std::vector<uint8_t>& out;
  const VxlMap& map;
  int column;
  bool fill_top;
  uint32_t top_fill;
  void header(uint8_t length, uint8_t top_start, uint8_t top_end, uint8_t air_start) {
    out.insert(out.end(), {length, top_start, top_end, air_start});
  }
  void colours(int from, int to) { put_colours(out, map, column, from, to, fill_top, top_fill); }
};

void encode_column(std::vector<uint8_t>& out, const VxlMap& map, int column, const VxlEncodeOptions& options) {
  const uint64_t solid = map.solid[column];
  uint64_t stored = map.coloured[column] & solid;
  // A solid top voxel with no stored colour would make the empty top list
  // that some readers misread; new writers store its colour instead.
  const bool fill_top = options.colour_solid_tops && (solid & 1) && !(stored & 1);
  const uint32_t top_fill = fill_top ? vxl_filled_colour(map, column, 0) : 0;
  if (fill_top) stored |= 1;
  RecordWriter writer{out, map, column, fill_top, top_fill};
  zorv::cut_column_spans(solid, stored, writer);
}

}  // namespace

std::vector<uint8_t> vxl_encode(const VxlMap& map, const VxlEncodeOptions& options) {
  std::vector<uint8_t> out;
  out.reserve(size_t(map.columns()) * 8 + map.colours.size() * 4);
  for (int column = 0; column < map.columns(); ++column) encode_column(out, map, column, options);
  return out;
}

uint32_t vxl_filled_colour(const VxlMap& map, int column, int z) {
  const uint64_t coloured = map.coloured[column];
  if ((coloured >> z) & 1) return map.colour_at(column, z);
  const uint64_t above = coloured & vxl_bits(0, z);
  if (above) return map.colour_at(column, 63 - std::countl_zero(above));
  const uint64_t below = coloured & vxl_bits(z + 1, VXL_HEIGHT);
  if (below) return map.colour_at(column, std::countr_zero(below));
  return VXL_NO_COLOUR_GREY;
}

uint64_t vxl_exposed_voxels(const VxlMap& map, int x, int y) {
  constexpr uint64_t ALL = ~0ull;
  const auto solid_at = [&](int nx, int ny) {
    if (nx < 0 || nx >= map.size_x || ny < 0 || ny >= map.size_y) return ALL;
    return map.solid[map.column_index(nx, ny)];
  };
  return exposed_voxels(map.solid[map.column_index(x, y)], solid_at(x - 1, y), solid_at(x + 1, y),
                        solid_at(x, y - 1), solid_at(x, y + 1));
}

int vxl_column_height(const VxlMap& map, int x, int y) {
  const uint64_t solid = map.solid[map.column_index(x, y)];
  return solid ? VXL_HEIGHT - 1 - std::countr_zero(solid) : -1;
}

VxlMap vxl_empty_map(int size_x, int size_y) {
  VxlMap map;
  map.size_x = size_x;
  map.size_y = size_y;
  map.solid.assign(size_t(map.columns()), 0);
  map.coloured.assign(size_t(map.columns()), 0);
  map.colour_start.assign(size_t(map.columns()) + 1, 0);
  return map;
}

void vxl_set_column(VxlMap& map, int x, int y, uint64_t solid, uint64_t coloured,
                    const std::vector<uint32_t>& colours) {
  coloured &= solid;  // a file can only store colours of solid voxels
  const int column = map.column_index(x, y);
  std::vector<uint32_t> stored(colours);
  stored.resize(static_cast<size_t>(std::popcount(coloured)), 0);
  const auto first = map.colours.begin() + map.colour_start[column];
  const auto last = map.colours.begin() + map.colour_start[column + 1];
  map.colours.insert(map.colours.erase(first, last), stored.begin(), stored.end());
  const long change = long(stored.size()) - long(map.colour_start[column + 1] - map.colour_start[column]);
  for (size_t k = size_t(column) + 1; k < map.colour_start.size(); ++k)
    map.colour_start[k] = static_cast<uint32_t>(long(map.colour_start[k]) + change);
  map.solid[column] = solid;
  map.coloured[column] = coloured;
}

}  // namespace zorv
