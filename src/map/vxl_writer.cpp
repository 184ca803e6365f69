#include "map/output_file.h"
#include "map/vxl_encoder.h"
#include "zorv/generator.hpp"

namespace zorv {

std::error_code write_vxl(const Map& map, const std::string& path) {
  // Opened before anything else, so that a file that cannot be written costs
  // no encoding.
  OutputFile out;
  int error = open_output_file(&out, path.c_str());
  if (error == 0) {
    try {
      const VxlBytes bytes = encode_vxl_bytes(map);
      error = write_output_file(&out, bytes.data.get(), bytes.size);
      if (error == 0) error = finish_output_file(&out);
    } catch (const std::bad_alloc&) {
      abandon_output_file(&out);
      error = ENOMEM;
    }
  }
  return std::error_code(error, std::generic_category());
}

}  // namespace zorv
