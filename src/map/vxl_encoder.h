// Encodes the voxel map into VXL bytes from 64-bit column masks, reading each
// column from the top, so the arrays need not be reversed first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct VxlBytes {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
};

// The records of all columns, y outer and x inner: the whole file.
VxlBytes encode_vxl_map();
