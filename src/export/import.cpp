#include <algorithm>
#include <array>
#include <bit>

#include "export/export.h"

namespace zorv {

namespace {

constexpr int SIDE = VXL_DEFAULT_SIZE;
constexpr uint32_t VXL_ALPHA = 0x80000000u;  // the fourth byte every map's colours carry

// Fills in the stored colours once every column's solid voxels are set: the
// exposed voxels and, for a column solid at the top layer, its top voxel.
template <typename ColourOf>
void store_colours(VxlMap& map, ColourOf colour_of) {
  map.colours.clear();
  for (int y = 0; y < map.size_y; ++y)
    for (int x = 0; x < map.size_x; ++x) {
      const int column = map.column_index(x, y);
      // The colours of a column are the entries from its colour_start up to the next column's, in
      // rising z. This needs the loops to visit columns in index order.
      map.colour_start[column] = uint32_t(map.colours.size());
      const uint64_t coloured = vxl_exposed_voxels(map, x, y) | (map.solid[column] & 1);
      map.coloured[column] = coloured;
      // left &= left - 1 drops the lowest set bit, so bits 1, 2 and 4 are visited in that order.
      for (uint64_t left = coloured; left; left &= left - 1)
        map.colours.push_back(colour_of(column, std::countr_zero(left)) | VXL_ALPHA);
    }
  // One entry past the last column closes that column's range.
  map.colour_start[map.columns()] = uint32_t(map.colours.size());
}

struct GradientStop {
  int height;
  uint32_t rgb;
};

// Sand at the water line, grass, earth, rock and snow on the peaks.
constexpr std::array<GradientStop, 5> GRADIENT = {{
    {0, 0xc8b478}, {12, 0x4c8c3c}, {32, 0x7a6446}, {50, 0x9a9a9a}, {63, 0xf0f0f0},
}};

// Blends each 8-bit channel on its own; steps must be above zero. For a rising channel the added
// steps / 2 rounds to nearest: 154 to 240 at step 6 of 13 gives 154 + (516 + 6) / 13 = 194.
uint32_t mix(uint32_t from, uint32_t to, int step, int steps) {
  uint32_t rgb = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = int(from >> shift) & 0xff, b = int(to >> shift) & 0xff;
    rgb |= uint32_t(a + ((b - a) * step + steps / 2) / steps) << shift;
  }
  return rgb;
}

// True when every solid voxel has an air neighbour: the form a surface-only
// export has, and no map that is solid inside.
bool is_surface_only(const VxlMap& map) {
  bool any = false;
  for (int y = 0; y < map.size_y; ++y)
    for (int x = 0; x < map.size_x; ++x) {
      const uint64_t solid = map.solid[map.column_index(x, y)];
      if (vxl_exposed_voxels(map, x, y) != solid) return false;
      any = any || solid;
    }
  return any;
}

// Makes each column solid from its lowest solid voxel down to the bottom
// layer; the count of columns that changed.
int fill_columns_to_bottom(VxlMap& map) {
  int filled = 0;
  for (uint64_t& solid : map.solid) {
    if (!solid) continue;
    const int lowest = VXL_HEIGHT - 1 - std::countl_zero(solid);  // file z, 63 at the bottom
    const uint64_t down = ~uint64_t(0) << lowest;
    filled += (solid | down) != solid;
    solid |= down;
  }
  return filled;
}

}  // namespace

uint32_t height_gradient_colour(int height) {
  height = std::clamp(height, 0, VXL_HEIGHT - 1);
  for (size_t k = 1; k < GRADIENT.size(); ++k)
    if (height <= GRADIENT[k].height)
      return mix(GRADIENT[k - 1].rgb, GRADIENT[k].rgb, height - GRADIENT[k - 1].height,
                 GRADIENT[k].height - GRADIENT[k - 1].height);
  return GRADIENT.back().rgb;
}

// heights, and colours when given, need an entry for each of the 512 x 512 columns.
VxlMap map_from_heights(const std::vector<uint8_t>& heights, const std::vector<uint32_t>* colours) {
  VxlMap map = vxl_empty_map(SIDE, SIDE);
  for (int column = 0; column < map.columns(); ++column) {
    // The cap keeps the first solid z from going below 0. Height 10 starts at z 53 and fills 11
    // voxels; height 0 still leaves the bottom one.
    const int height = std::min<int>(heights[size_t(column)], VXL_HEIGHT - 1);
    map.solid[column] = vxl_bits(VXL_HEIGHT - 1 - height, VXL_HEIGHT);
  }
  store_colours(map, [&](int column, int z) {
    // The top byte is cleared here because store_colours sets it itself.
    return colours ? (*colours)[size_t(column)] & 0xffffff : height_gradient_colour(VXL_HEIGHT - 1 - z);
  });
  return map;
}

bool map_from_vox(const VoxWorld& world, VxlMap& map, std::string& error, FillDown fill, int* filled_columns) {
  if (world.size_x != SIDE || world.size_y != SIDE || world.size_z != VXL_HEIGHT) {
    error = "the scene is " + std::to_string(world.size_x) + " x " + std::to_string(world.size_y) + " x " +
            std::to_string(world.size_z) + " voxels, not a map's 512 x 512 x 64";
    return false;
  }
  map = vxl_empty_map(SIDE, SIDE);
  // .vox (x, y, z) is map (x, 511 - y) at file z = 63 - z.
  const auto index_at = [&](int column, int z) {
    const int x = column % SIDE, y = column / SIDE;
    return world.at(x, SIDE - 1 - y, VXL_HEIGHT - 1 - z);
  };
  for (int column = 0; column < map.columns(); ++column)
    for (int z = 0; z < VXL_HEIGHT; ++z)
      if (index_at(column, z)) map.solid[column] |= 1ull << z;
  const std::vector<uint64_t> exported = map.solid;
  const int filled = fill == FillDown::always || (fill == FillDown::when_surface && is_surface_only(map))
                         ? fill_columns_to_bottom(map)
                         : 0;
  if (filled_columns) *filled_columns = filled;
  store_colours(map, [&](int column, int z) {
    // A voxel the fill added has the colour of the lowest one exported above it.
    if (!((exported[column] >> z) & 1)) z = VXL_HEIGHT - 1 - std::countl_zero(exported[column]);
    return world.palette[index_at(column, z)];
  });
  return true;
}

std::vector<uint8_t> encode_imported_map(const VxlMap& map) { return vxl_encode(map, {.colour_solid_tops = true}); }

}  // namespace zorv
