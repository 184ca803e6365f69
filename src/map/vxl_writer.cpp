#include "map/vxl_encoder.h"
#include "output/output_file.h"
#include "zorv/generator.hpp"

namespace zorv {

std::error_code write_vxl(const Map& map, const std::string& path) {
  // Opened before anything else, so that a file that cannot be written costs
  // no encoding. An encoder out of memory throws past it; the file then
  // abandons itself.
  try {
    OutputFile out;
    std::error_code error = out.open(path.c_str());
    if (!error) {
      error = write_vxl_pieces(map, out);
      if (!error) error = out.finish();
    }
    return error;
  } catch (const std::bad_alloc&) {
    return std::make_error_code(std::errc::not_enough_memory);
  }
}

}  // namespace zorv
