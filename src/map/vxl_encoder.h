// Encodes the voxel map into VXL bytes from 64-bit column masks, reading each
// column from the top, so the arrays need not be reversed first.
#pragma once

#include <cstdint>
#include <vector>

// The records of all columns, y outer and x inner: the whole file.
std::vector<uint8_t> encode_vxl_map();
