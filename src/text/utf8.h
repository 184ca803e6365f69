// Well-formed UTF-8, as the writers of text for other programs need it.
#pragma once

#include <cstddef>
#include <string>

namespace zorv {

// The length of the well-formed UTF-8 sequence at text[at], or 0 if there is
// none (a stray or cut-off byte, an overlong form, a surrogate, a code point
// past U+10FFFF).
std::size_t utf8_sequence(const std::string& text, std::size_t at);

}  // namespace zorv
