// Which side of a map its fort stands on, read from the map itself: a map
// file does not say how it was turned.
#pragma once

#include <optional>

#include "vxl/vxl.h"
#include "zorv/layout.hpp"

namespace zorv {

// The side whose curtain wall the map shows (the dark grey ring of wall and
// merlons around the fort), or nothing for a map without one (made with
// --no-fort, or by another program).
std::optional<FortSide> find_fort_side(const VxlMap& map);

}  // namespace zorv
