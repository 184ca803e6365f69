// Text as a JSON string: quotes, backslashes and control characters escaped,
// and bytes that are not UTF-8 replaced by U+FFFD.
#pragma once

#include <string>

namespace zorv {

// The text in double quotes, quotes included, as JSON reads it back.
std::string json_string(const std::string& text);

}  // namespace zorv
