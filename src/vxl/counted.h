// Counts in messages with the noun agreeing: "1 column", "2 columns".
#pragma once

#include <cstdint>
#include <string>

namespace zorv {

// For nouns whose plural adds an s (byte, colour, column, voxel, piece).
inline std::string counted(uint64_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// The verb that goes with a count: "1 byte is", "2 bytes are".
inline const char* is_or_are(uint64_t count) { return count == 1 ? "is" : "are"; }

}  // namespace zorv
