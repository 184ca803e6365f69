// The pieces of the Python module _zorv that are more than glue: the numpy
// views of a map and a map read from a VXL file.
#pragma once

#include <pybind11/numpy.h>

#include <cstdint>
#include <vector>

#include "vxl/vxl.h"
#include "zorv/map.hpp"

namespace zorv::python {

// Fresh arrays, filled through the map's accessors with the GIL released.
pybind11::array_t<bool> solid_array(const Map& map);          // (512, 512, 64) [x, y, z]
pybind11::array_t<std::uint32_t> top_colour_array(const Map& map);  // (512, 512) [x, y], 0xRRGGBB
pybind11::array_t<std::int16_t> ground_height_array(const Map& map);  // (512, 512) [x, y], -1 empty

// The decoded file into a fresh (all air) map: every solid voxel in the colour it shows
// (vxl_filled_colour for the hidden ones).
void fill_map_from_vxl(const VxlMap& file, Map& map);

}  // namespace zorv::python
