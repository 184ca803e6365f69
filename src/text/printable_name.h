// Names (of files, mostly) as line-oriented output shows them: a name that
// holds a control character could otherwise end a line and forge the next.
#pragma once

#include <string>

namespace zorv {

// The name with every control character written as a C escape (\n, \t, \r,
// or \xHH); any other byte, UTF-8 included, stays as it is.
std::string printable_name(const std::string& name);

}  // namespace zorv
