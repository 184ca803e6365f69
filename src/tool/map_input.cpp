/*
 * Takes maps from the command line and loads them. Commands bind their FILE operands here, then
 * call load_map_bytes, or load_map when the size is enough, to read and decode a file or, for "-",
 * standard input. If decoding fails, the first bytes are compared with other well-known kinds of
 * file so that the message can say what was given instead.
 */
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cctype>

#include "tool/tool.h"

namespace zorv {

// The operand is bound by reference, so file must outlive the parsing.
void add_map_operand(CLI::App& command, std::string& file, const std::string& description) {
  command.add_option("FILE", file, description)->required()->type_name("");
}

void add_map_operands(CLI::App& command, std::vector<std::string>& files, const std::string& description) {
  command.add_option("FILE", files, description)->required()->type_name("");
  // Standard input holds one map: a second "-" would only find it used up.
  command.parse_complete_callback([&files] {
    // Runs once the command's words are all parsed: "a.vxl - -" is refused before any map is read.
    // The callback refers to files, which must still exist then.
    if (std::count(files.begin(), files.end(), STANDARD_STREAM) > 1)
      throw CLI::ValidationError("FILE", "standard input (-) can be read only once");
  });
}

namespace {

bool starts_with(const std::vector<uint8_t>& bytes, const char* magic, size_t length) {
  return bytes.size() >= length && std::memcmp(bytes.data(), magic, length) == 0;
}

// Text: its first bytes are printable ASCII, tabs, line ends or UTF-8's high
// bytes. A map's first span header holds small numbers and zeros.
bool looks_like_text(const std::vector<uint8_t>& bytes) {
  const size_t sample = std::min<size_t>(bytes.size(), 512);
  for (size_t i = 0; i < sample; ++i) {
    const uint8_t byte = bytes[i];
    // Bytes from 0x80 up pass both tests, which is how UTF-8 text is accepted.
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return false;
    if (byte == 0x7f) return false;
  }
  // An empty sample has no forbidden byte, yet is not called text.
  return sample > 0;
}

// What a file that does not decode as a map is instead, when it is plainly
// another kind of file, with what to do about it; "" otherwise.
std::string other_kind_of_file(const std::vector<uint8_t>& bytes) {
  const std::string not_a_map = ", not a VXL map";
  if (bytes.empty()) return "the file is empty" + not_a_map;
  if (starts_with(bytes, "\x89PNG\r\n\x1a\n", 8))
    return "this is a PNG image" + not_a_map + " (zorvtool import makes a map from a heightmap)";
  if (starts_with(bytes, "VOX ", 4))
    return "this is a MagicaVoxel .vox world" + not_a_map + " (zorvtool import makes a map from it)";
  if (starts_with(bytes, "\x1f\x8b", 2)) return "this is gzip-compressed data" + not_a_map + " (gunzip it first)";
  if (starts_with(bytes, "\xff\xd8\xff", 3)) return "this is a JPEG image" + not_a_map;
  if (starts_with(bytes, "glTF", 4)) return "this is a glTF model (.glb)" + not_a_map;
  // Comes after the signatures because some of them, such as "glTF", are printable and a short
  // file could pass as text.
  if (looks_like_text(bytes)) return "this is a text file" + not_a_map;
  return "";
}

}  // namespace

// file_bytes is set on failure too, to the number of bytes held at that point.
bool load_map(const std::string& path, VxlMap& map, uint64_t& file_bytes, std::string& message) {
  std::vector<uint8_t> bytes;
  const bool loaded = load_map_bytes(path, map, bytes, message);
  file_bytes = bytes.size();
  return loaded;
}

bool load_map_bytes(const std::string& path, VxlMap& map, std::vector<uint8_t>& bytes, std::string& message) {
  std::string error;
  bool too_large = false;
  // No map of this size can take more bytes, so a larger file is called malformed rather than
  // unreadable.
  const uint64_t max_size = vxl_max_file_size(VXL_DEFAULT_SIZE, VXL_DEFAULT_SIZE);
  const bool read = path == STANDARD_STREAM ? vxl_read_open_file(STDIN_FILENO, max_size, bytes, error, too_large)
                                            : vxl_read_file(path, max_size, bytes, error, too_large);
  if (!read) {
    message = (too_large ? "malformed: " : "cannot read: ") + error;
    return false;
  }
  VxlFault fault;
  if (!vxl_decode(bytes.data(), bytes.size(), VXL_DEFAULT_SIZE, VXL_DEFAULT_SIZE, map, fault)) {
    // Asked only after decoding has failed, so a valid map is never turned away for how its first
    // bytes look.
    message = other_kind_of_file(bytes);
    if (message.empty()) message = "malformed: " + vxl_fault_text(fault);
    return false;
  }
  return true;
}

// Judges the word alone and does not look for the file: "-", "maps/a" and "A.VXL" count, "a" does
// not.
bool names_map_file(const std::string& word) {
  if (word == STANDARD_STREAM || word.find('/') != std::string::npos) return true;
  // Without this test size() - 4 would wrap around and substr would throw.
  if (word.size() < 4) return false;
  std::string end = word.substr(word.size() - 4);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".vxl";
}

}  // namespace zorv
