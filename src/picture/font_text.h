// Text in a real font (DejaVu Sans, through FreeType), for labels in any
// language. The font file is the system's; ZORV_FONT names another one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/picture.h"

namespace zorv {

// False for bytes that are not UTF-8: stray continuation bytes, cut
// sequences, overlong forms, surrogates, code points past U+10FFFF.
bool is_valid_utf8(const std::string& text);
// The code points of valid UTF-8 text.
std::u32string utf8_code_points(const std::string& text);

// The font file used, and whether it could be loaded on this thread.
std::string font_path();
bool font_available();

// The font's glyph for each code point; 0 is its missing-glyph box. Empty
// when the font cannot be loaded.
std::vector<unsigned> font_glyph_indices(const std::u32string& text);

// The advance width of text at `size` pixels per em.
int font_text_width(const std::u32string& text, int size);
// Draws text with the top of its line box at `top` (the font's ascender
// below it), blending rgb (0xRRGGBB) by each pixel's coverage; clipped.
void draw_font_text(Picture& picture, const std::u32string& text, int left, int top, int size, uint32_t rgb);
// The height of a line of text at `size` pixels per em.
int font_line_height(int size);

}  // namespace zorv
