#include "text/json_string.h"

#include <cstdio>

#include "text/utf8.h"

namespace zorv {

std::string json_string(const std::string& text) {
  std::string quoted = "\"";
  for (std::size_t at = 0; at < text.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c >= 0x80) {
      // JSON is UTF-8: a byte that starts no well-formed sequence (a file name
      // in another coding) stands as U+FFFD, as in the server's .txt.
      const std::size_t length = utf8_sequence(text, at);
      quoted += length ? text.substr(at, length) : "\\ufffd";
      if (length) at += length - 1;
    } else if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      quoted += escape;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "\"";
}

}  // namespace zorv
