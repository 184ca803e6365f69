// Encodes a map into VXL bytes from 64-bit column masks, reading each column
// from the top, so the voxel arrays need not be reversed first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "map/map.h"

namespace zorv {

// Held in memory from malloc, so that the C interface can hand it over as it is.
struct VxlBytes {
  struct Free {
    void operator()(uint8_t* data) const;
  };
  std::unique_ptr<uint8_t[], Free> data;
  size_t size = 0;
};

// The records of all columns, y outer and x inner: the whole file. Throws
// std::bad_alloc.
VxlBytes encode_vxl_bytes(const Map& map);

}  // namespace zorv
