/*
 * Copies a map's voxels, top colours and heights into new numpy arrays. Each array is created
 * while the GIL is held and then filled through a plain pointer without it; declared before the
 * release, it also outlives it. The loops must nest as the axes do, last index fastest, for the
 * pointer to meet the right cell.
 */
#include "python/bindings.h"

namespace zorv::python {

namespace py = pybind11;

namespace {

// The highest solid voxel of a column, or -1 for a column of air.
int top_solid(const Map& map, int x, int y) {
  for (int z = MAP_HEIGHT - 1; z >= 0; --z)
    if (map.solid(x, y, z)) return z;
  return -1;
}

}  // namespace

py::array_t<bool> solid_array(const Map& map) {
  py::array_t<bool> array({MAP_SIZE_X, MAP_SIZE_Y, MAP_HEIGHT});
  bool* cell = array.mutable_data();
  py::gil_scoped_release unlocked;
  for (int x = 0; x < MAP_SIZE_X; ++x)
    for (int y = 0; y < MAP_SIZE_Y; ++y)
      for (int z = 0; z < MAP_HEIGHT; ++z) *cell++ = map.solid(x, y, z);
  return array;
}

py::array_t<std::uint32_t> top_colour_array(const Map& map) {
  py::array_t<std::uint32_t> array({MAP_SIZE_X, MAP_SIZE_Y});
  std::uint32_t* cell = array.mutable_data();
  py::gil_scoped_release unlocked;
  for (int x = 0; x < MAP_SIZE_X; ++x)
    for (int y = 0; y < MAP_SIZE_Y; ++y) {
      // A black top voxel also gives 0 here; only ground_height_array, with its -1, tells it from
      // an empty column.
      const int top = top_solid(map, x, y);
      *cell++ = top < 0 ? 0 : map.colour(x, y, top) & 0xffffffu;
    }
  return array;
}

py::array_t<std::int16_t> ground_height_array(const Map& map) {
  py::array_t<std::int16_t> array({MAP_SIZE_X, MAP_SIZE_Y});
  std::int16_t* cell = array.mutable_data();
  py::gil_scoped_release unlocked;
  for (int x = 0; x < MAP_SIZE_X; ++x)
    for (int y = 0; y < MAP_SIZE_Y; ++y) *cell++ = static_cast<std::int16_t>(top_solid(map, x, y));
  return array;
}

}  // namespace zorv::python
