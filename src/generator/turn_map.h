// Turning a finished map about its centre, so that the fort stands on another side.
#pragma once

#include "map/map.h"
#include "zorv/layout.hpp"

namespace zorv {

// Moves every column (x, y), voxels and colours, to turn_column(x, y, side),
// in place and without drawing. East leaves the map as it is.
void turn_map(Map& map, FortSide side);

}  // namespace zorv
