// The colour a picture gives a voxel, shared by both views.
#pragma once

#include <cstdint>

#include "vxl/vxl.h"

namespace zorv {

// Hidden voxels have no stored colour: they take the nearest stored colour
// above them in the column (usually the ground they lie under), else the
// nearest below, else a neutral grey.
uint32_t voxel_colour(const VxlMap& map, int column, int z);

// Multiplies each channel of 0x..RRGGBB by factor, clamped to 255, into rgb[0..2].
void put_shaded(uint8_t* rgb, uint32_t colour, double factor);

}  // namespace zorv
