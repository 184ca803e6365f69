// Hill shading shared by the views seen from above.
#pragma once

#include "vxl/vxl.h"

namespace zorv {

// The light on the column's top from its slope (the heights of its four
// neighbours), lit from the top left (low x, low y) at 45 degrees: 1 on flat
// ground, more on slopes facing the light, less (down to 0.35) facing away.
double hill_light(const VxlMap& map, int x, int y, int height);

}  // namespace zorv
