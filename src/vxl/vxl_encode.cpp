#include "map/column_spans.h"
#include "vxl/vxl.h"

namespace zorv {

namespace {

void put_u32_le(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void put_colours(std::vector<uint8_t>& out, const VxlMap& map, int column, int from, int to) {
  for (int z = from; z < to; ++z) put_u32_le(out, map.colour_at(column, z));
}

// Spans cut as the generator's writer cuts them, with "has a stored colour"
// in place of "exposed".
struct RecordWriter {
  std::vector<uint8_t>& out;
  const VxlMap& map;
  int column;
  void header(uint8_t length, uint8_t top_start, uint8_t top_end, uint8_t air_start) {
    out.insert(out.end(), {length, top_start, top_end, air_start});
  }
  void colours(int from, int to) { put_colours(out, map, column, from, to); }
};

void encode_column(std::vector<uint8_t>& out, const VxlMap& map, int column) {
  RecordWriter writer{out, map, column};
  zorv::cut_column_spans(map.solid[column], map.coloured[column] & map.solid[column], writer);
}

}  // namespace

std::vector<uint8_t> vxl_encode(const VxlMap& map) {
  std::vector<uint8_t> out;
  out.reserve(size_t(map.columns()) * 8 + map.colours.size() * 4);
  for (int column = 0; column < map.columns(); ++column) encode_column(out, map, column);
  return out;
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
