#include <algorithm>

#include "picture/font_text.h"
#include "picture/label_font.h"
#include "picture/picture.h"

namespace zorv {

namespace {

constexpr int PADDING = 2;  // around the text, in font pixels

// A glyph's cell: the glyph and one column of space after it.
int cell_width(int scale) { return (GLYPH_WIDTH + 1) * scale; }

void darken(Picture& picture, int x0, int y0, int x1, int y1) {
  for (int y = std::max(0, y0); y < std::min(picture.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(picture.width, x1); ++x) {
      uint8_t* pixel = &picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3];
      for (int channel = 0; channel < 3; ++channel) pixel[channel] = static_cast<uint8_t>(pixel[channel] / 4);
    }
}

void draw_glyph(Picture& picture, unsigned char c, int left, int top, int scale, uint32_t rgb = 0xffffff) {
  const uint8_t* rows = glyph_rows(c);
  for (int row = 0; row < GLYPH_HEIGHT * scale; ++row) {
    const int y = top + row;
    if (y < 0 || y >= picture.height) continue;
    for (int col = 0; col < GLYPH_WIDTH * scale; ++col) {
      const int x = left + col;
      if (x < 0 || x >= picture.width || !((rows[row / scale] >> (GLYPH_WIDTH - 1 - col / scale)) & 1)) continue;
      uint8_t* pixel = &picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3];
      pixel[0] = static_cast<uint8_t>(rgb >> 16), pixel[1] = static_cast<uint8_t>(rgb >> 8), pixel[2] = static_cast<uint8_t>(rgb);
    }
  }
}

// The text as much as fits in `width` pixels: a long one keeps its end, where
// file names differ.
std::string fitted(const std::string& text, int width, int scale) {
  // At width 64 and scale 1 this is (64 - 4) / 6 = 10 characters; a picture narrower than its
  // padding gives 0.
  const size_t room = static_cast<size_t>(std::max(0, (width - 2 * PADDING * scale) / cell_width(scale)));
  if (text.size() <= room) return text;
  // Three dots would use up all the room here, so the start is kept instead.
  if (room <= 3) return text.substr(0, room);
  return "..." + text.substr(text.size() - (room - 3));
}

void draw_line(Picture& picture, const std::string& text, int top, int scale) {
  const std::string shown = fitted(text, picture.width, scale);
  if (shown.empty()) return;
  const int pad = PADDING * scale;
  // The last cell's blank column is taken off so both sides have equal padding: 3 characters at
  // scale 2 give 36 + 8 - 2 = 42 pixels.
  darken(picture, 0, top, static_cast<int>(shown.size()) * cell_width(scale) + 2 * pad - scale,
         top + GLYPH_HEIGHT * scale + 2 * pad);
  for (size_t i = 0; i < shown.size(); ++i)
    draw_glyph(picture, static_cast<unsigned char>(shown[i]), pad + static_cast<int>(i) * cell_width(scale),
               top + pad, scale);
}

}  // namespace

// Short text in the font: 10 pixels per em at scale 1, its capitals about as
// tall as the 5 x 7 font's glyphs and standing where they would.
static int caption_size(int scale) { return 10 * std::max(1, scale); }

int text_width(const std::string& text, int scale) {
  if (font_available()) return font_text_width(utf8_code_points(text), caption_size(scale));
  return text.empty() ? 0 : static_cast<int>(text.size()) * cell_width(scale) - scale;
}

void draw_text(Picture& picture, const std::string& text, int left, int top, int scale, uint32_t rgb) {
  if (font_available()) {
    draw_font_text(picture, utf8_code_points(text), left, top - 2 * std::max(1, scale), caption_size(scale), rgb);
    return;
  }
  for (size_t i = 0; i < text.size(); ++i)
    draw_glyph(picture, static_cast<unsigned char>(text[i]), left + static_cast<int>(i) * cell_width(scale), top, scale,
               rgb);
}

namespace {

// The font's text as much as fits in `room` pixels: cut at its end, with an
// ellipsis. The longest start that fits is found by halving (a longer start is
// never narrower), so that a text of any length takes a few measurements.
std::u32string fitted_in_font(const std::u32string& text, int room, int size) {
  if (font_text_width(text, size) <= room) return text;
  const auto fits = [&](size_t length) { return font_text_width(text.substr(0, length) + U"\u2026", size) <= room; };
  size_t fitting = 0, too_long = text.size() + 1;  // nothing at all is shown when no start fits
  while (too_long - fitting > 1) {
    const size_t length = fitting + (too_long - fitting) / 2;
    (fits(length) ? fitting : too_long) = length;
  }
  return fitting == 0 ? std::u32string() : text.substr(0, fitting) + U"\u2026";
}

// Text from elsewhere (a file name) that is not UTF-8: its other bytes as '?'.
std::string ascii_only(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  return text;
}

// A line of text in the font in the top-left corner, white on a dark box.
void draw_font_label(Picture& picture, const std::u32string& text, int top, int size) {
  const int pad = std::max(2, size / 4);
  const std::u32string shown = fitted_in_font(text, picture.width - 2 * pad, size);
  if (shown.empty()) return;
  const int line = font_line_height(size);
  darken(picture, 0, top, font_text_width(shown, size) + 2 * pad, top + line + pad);
  draw_font_text(picture, shown, pad, top + pad / 2, size, 0xffffff);
}

}  // namespace

int label_size_for(int width) { return std::clamp(width / 28, 11, 40); }

void draw_label(Picture& picture, const std::string& text) { draw_label_lines(picture, {text}); }

void draw_label_lines(Picture& picture, const std::vector<std::string>& lines) {
  const int size = label_size_for(picture.width);
  if (!font_available()) {  // the built-in font, ASCII only
    draw_text_lines(picture, lines, 0, label_scale_for(picture.width));
    return;
  }
  int top = 0;
  for (const std::string& line : lines) {
    draw_font_label(picture, utf8_code_points(is_valid_utf8(line) ? line : ascii_only(line)), top, size);
    top += font_line_height(size) + std::max(2, size / 4);
  }
}

void draw_text_lines(Picture& picture, const std::vector<std::string>& lines, int top, int scale) {
  scale = std::max(1, scale);
  for (const std::string& line : lines) {
    draw_line(picture, line, top, scale);
    // This step equals the box height in draw_line, so boxes touch without darkening any row
    // twice. Empty lines take up a step too.
    top += (GLYPH_HEIGHT + 2 * PADDING) * scale;
  }
}

}  // namespace zorv
