/*
 * Copies the name byte by byte, turning control bytes into visible escapes.
 */
#include "text/printable_name.h"

#include <cstdio>

namespace zorv {

std::string printable_name(const std::string& name) {
  std::string shown;
  shown.reserve(name.size());
  for (const char c : name) {
    // Where char is signed, UTF-8 bytes would be negative and fail the 0x20 test.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      shown += c;
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c == '\r') {
      shown += "\\r";
    } else {
      // Four characters plus the terminating null: byte 0x1b gives \x1b.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      shown += escape;
    }
  }
  return shown;
}

}  // namespace zorv
