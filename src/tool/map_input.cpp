#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "tool/tool.h"

namespace zorv {

void add_map_operand(CLI::App& command, std::string& file, const std::string& description) {
  command.add_option("FILE", file, description)->required()->type_name("");
}

void add_map_operands(CLI::App& command, std::vector<std::string>& files, const std::string& description) {
  command.add_option("FILE", files, description)->required()->type_name("");
  // Standard input holds one map: a second "-" would only find it used up.
  command.parse_complete_callback([&files] {
    if (std::count(files.begin(), files.end(), STANDARD_STREAM) > 1)
      throw CLI::ValidationError("FILE", "standard input (-) can be read only once");
  });
}

bool load_map(const std::string& path, VxlMap& map, uint64_t& file_bytes, std::string& message) {
  std::vector<uint8_t> bytes;
  const bool loaded = load_map_bytes(path, map, bytes, message);
  file_bytes = bytes.size();
  return loaded;
}

bool load_map_bytes(const std::string& path, VxlMap& map, std::vector<uint8_t>& bytes, std::string& message) {
  std::string error;
  bool too_large = false;
  const uint64_t max_size = vxl_max_file_size(VXL_DEFAULT_SIZE, VXL_DEFAULT_SIZE);
  const bool read = path == STANDARD_STREAM ? vxl_read_open_file(STDIN_FILENO, max_size, bytes, error, too_large)
                                            : vxl_read_file(path, max_size, bytes, error, too_large);
  if (!read) {
    message = (too_large ? "malformed: " : "cannot read: ") + error;
    return false;
  }
  VxlFault fault;
  if (!vxl_decode(bytes.data(), bytes.size(), VXL_DEFAULT_SIZE, VXL_DEFAULT_SIZE, map, fault)) {
    message = "malformed: " + vxl_fault_text(fault);
    return false;
  }
  return true;
}

bool names_map_file(const std::string& word) {
  if (word == STANDARD_STREAM || word.find('/') != std::string::npos) return true;
  if (word.size() < 4) return false;
  std::string end = word.substr(word.size() - 4);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".vxl";
}

}  // namespace zorv
