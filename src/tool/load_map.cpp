/*
 * Reads and decodes a map file of the default size, bounding the read by the largest size such a
 * map can have; a file over that bound is reported as malformed, not unreadable.
 */
#include "tool/tool.h"

namespace zorv {

bool load_map(const std::string& path, VxlMap& map, uint64_t& file_bytes, std::string& message) {
  std::vector<uint8_t> bytes;
  std::string error;
  bool too_large = false;
  if (!vxl_read_file(path, vxl_max_file_size(VXL_DEFAULT_SIZE, VXL_DEFAULT_SIZE), bytes, error, too_large)) {
    message = (too_large ? "malformed: " : "cannot read: ") + error;
    return false;
  }
  file_bytes = bytes.size();
  VxlFault fault;
  if (!vxl_decode(bytes.data(), bytes.size(), VXL_DEFAULT_SIZE, VXL_DEFAULT_SIZE, map, fault)) {
    message = "malformed: " + vxl_fault_text(fault);
    return false;
  }
  return true;
}

}  // namespace zorv
