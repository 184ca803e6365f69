#include "vxl/vxl.h"

namespace zorv {

namespace {

// The first z from `from` on whose bit is set in mask; 64 if there is none.
int first_in(uint64_t mask, int from) {
  if (from >= VXL_HEIGHT) return VXL_HEIGHT;
  const uint64_t rest = mask & ~vxl_bits(0, from);
  return rest ? std::countr_zero(rest) : VXL_HEIGHT;
}

void put_u32_le(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void put_colours(std::vector<uint8_t>& out, const VxlMap& map, int column, int from, int to) {
  for (int z = from; z < to; ++z) put_u32_le(out, map.colour_at(column, z));
}

// The same cut into spans as the generator's writer makes, with "has a stored
// colour" in place of "exposed": air, exposed top run, hidden run, and the
// exposed run above the next air (or above the next hidden run) as bottom colours.
void encode_column(std::vector<uint8_t>& out, const VxlMap& map, int column) {
  const uint64_t solid = map.solid[column];
  const uint64_t exposed = map.coloured[column] & solid;
  const uint64_t hidden = solid & ~exposed;
  int air_start = 0;
  for (;;) {
    const int s = first_in(solid, air_start);
    const int t = first_in(~exposed, s);
    const int b = first_in(~hidden, t);
    const int d = first_in(~exposed, b);
    const int next = d == VXL_HEIGHT ? b : d;
    const int bottom_count = d == VXL_HEIGHT ? 0 : d - b;
    out.push_back(static_cast<uint8_t>(next == VXL_HEIGHT ? 0 : (t - s) + bottom_count + 1));
    out.push_back(static_cast<uint8_t>(s));
    out.push_back(static_cast<uint8_t>((t - 1) & 0xff));
    out.push_back(static_cast<uint8_t>(air_start));
    put_colours(out, map, column, s, t);
    put_colours(out, map, column, b, b + bottom_count);
    if (next == VXL_HEIGHT) return;
    air_start = next;
  }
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
