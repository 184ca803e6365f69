// Encodes a map into VXL bytes from 64-bit column masks, reading each column
// from the top, so the voxel arrays need not be reversed first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <system_error>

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

// Where encode_vxl_pieces hands the file: its size first, then its bytes in
// pieces, in file order. An error from put stops the encoding.
struct VxlPieces {
  std::function<void(size_t size)> begin;
  std::function<std::error_code(const uint8_t* bytes, size_t size)> put;
};

// The same bytes as encode_vxl_bytes, in pieces, so that a writer needs no
// buffer the size of the file. Returns the first error of the sink. Throws
// std::bad_alloc.
std::error_code encode_vxl_pieces(const Map& map, const VxlPieces& sink);

}  // namespace zorv
