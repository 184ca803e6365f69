// Encodes a map into VXL bytes from 64-bit column masks, reading each column
// from the top, so the voxel arrays need not be reversed first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <system_error>

#include "map/map.h"
#include "output/output_file.h"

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

// The same bytes written to out (opened, not yet finished) in pieces, so that
// the writer needs no buffer the size of the file; out is told the whole
// size first. Returns the first error of a write. Throws std::bad_alloc.
std::error_code write_vxl_pieces(const Map& map, OutputFile& out);

}  // namespace zorv
