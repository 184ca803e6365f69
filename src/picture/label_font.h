// A 5 x 7 bitmap font for the printable ASCII characters, for labels.
#pragma once

#include <cstdint>

namespace zorv {

constexpr int GLYPH_WIDTH = 5;
constexpr int GLYPH_HEIGHT = 7;

// Seven rows from the top, bit 4 the leftmost pixel; '?' for anything else.
const uint8_t* glyph_rows(unsigned char c);

}  // namespace zorv
