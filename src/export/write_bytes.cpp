/*
 * Passes whole files to and from the shared file helpers and words the message for an input over
 * the size limit.
 */
#include "export/export.h"
#include "output/output_file.h"

namespace zorv {

std::error_code write_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  return write_output_file(path, bytes);
}

bool read_input_file(const std::string& path, uint64_t max_size, std::vector<uint8_t>& bytes, std::string& error) {
  bool too_large = false;
  if (vxl_read_file(path, max_size, bytes, error, too_large)) return true;
  // Shifting by 20 turns bytes into whole MiB.
  if (too_large) error = "the file is larger than the " + std::to_string(max_size >> 20) + " MiB allowed here";
  return false;
}

}  // namespace zorv
