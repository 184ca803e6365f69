/*
 * Builds a contact sheet: a grid of equal cells on a grey ground. compose_sheet fills the sheet
 * with the frame colour, then makes and pastes one tile at a time. A tile is its picture fitted on
 * black, or a dark red field with the wrapped error message, and gets its label last. Pixels lie
 * row by row, three bytes each, without padding, as the index arithmetic requires.
 */
#include <algorithm>
#include <cstdio>

#include "picture/label_font.h"
#include "picture/picture.h"

namespace zorv {

namespace {

constexpr uint8_t FRAME_GREY = 40;
constexpr uint8_t BAD_TILE_RGB[3] = {120, 16, 16};

// Splits a message into lines of at most `room` characters, at spaces where it can.
std::vector<std::string> wrapped(const std::string& text, size_t room) {
  std::vector<std::string> lines;
  std::string rest = text;
  room = std::max<size_t>(room, 1);
  while (rest.size() > room) {
    // Looking as far as index room allows a line of exactly room characters: "bad map file" with
    // room 7 splits into "bad map" and "file". Without a usable space the cut is at room, at least
    // 1, so each pass shortens the rest.
    size_t cut = rest.rfind(' ', room);
    if (cut == std::string::npos || cut == 0) cut = room;
    lines.push_back(rest.substr(0, cut));
    rest = rest.substr(rest[cut] == ' ' ? cut + 1 : cut);
  }
  if (!rest.empty()) lines.push_back(rest);
  return lines;
}

Picture filled(int width, int height, const uint8_t* rgb) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.rgb.resize(size_t(width) * size_t(height) * 3);
  for (size_t at = 0; at < picture.rgb.size(); at += 3) std::copy_n(rgb, 3, &picture.rgb[at]);
  return picture;
}

Picture tile_picture(const SheetTile& tile, int inner_width, int inner_height) {
  const int scale = label_scale_for(std::min(inner_width, inner_height));
  Picture picture = tile.error.empty() ? fit_picture(tile.picture, inner_width, inner_height)
                                       : filled(inner_width, inner_height, BAD_TILE_RGB);
  if (!tile.error.empty()) {
    const int line_height = (GLYPH_HEIGHT + 4) * scale;
    const size_t room = static_cast<size_t>(std::max(1, (inner_width - 4 * scale) / ((GLYPH_WIDTH + 1) * scale)));
    draw_text_lines(picture, wrapped(tile.error, room), 2 * line_height + scale, scale);
  }
  std::vector<std::string> lines{tile.label};
  if (!tile.numbers.empty()) lines.push_back(tile.numbers);
  draw_label_lines(picture, lines);
  return picture;
}

// Does not clip: the picture must lie wholly inside the sheet at (left, top).
void paste(Picture& sheet, const Picture& picture, int left, int top) {
  for (int row = 0; row < picture.height; ++row)
    std::copy_n(&picture.rgb[size_t(row) * size_t(picture.width) * 3], size_t(picture.width) * 3,
                &sheet.rgb[(size_t(top + row) * size_t(sheet.width) + size_t(left)) * 3]);
}

}  // namespace

int label_scale_for(int tile) { return tile < 200 ? 1 : 2; }

Picture fit_picture(const Picture& picture, int width, int height) {
  Picture fitted;
  fitted.width = width;
  fitted.height = height;
  fitted.rgb.assign(size_t(width) * size_t(height) * 3, 0);
  if (picture.width <= 0 || picture.height <= 0) return fitted;
  // Fit by the tighter side; keep the shape.
  const double ratio = std::min(double(width) / picture.width, double(height) / picture.height);
  // Rounded to nearest, but at least 1: 200 x 100 into 100 x 100 gives 100 x 50 between black
  // bands of 25 rows, while 1000 x 1 keeps a height of 1 instead of 0.
  const int w = std::max(1, std::min(width, static_cast<int>(picture.width * ratio + 0.5)));
  const int h = std::max(1, std::min(height, static_cast<int>(picture.height * ratio + 0.5)));
  const int left = (width - w) / 2, top = (height - h) / 2;
  for (int y = 0; y < h; ++y) {
    // Averages source rows sy0 to sy1 - 1. When enlarging, sy0 + 1 still guarantees one row: 2
    // rows shown as 4 read rows 0, 0, 1, 1.
    const int sy0 = int(int64_t(y) * picture.height / h), sy1 = std::max(sy0 + 1, int(int64_t(y + 1) * picture.height / h));
    for (int x = 0; x < w; ++x) {
      const int sx0 = int(int64_t(x) * picture.width / w), sx1 = std::max(sx0 + 1, int(int64_t(x + 1) * picture.width / w));
      uint64_t sum[3] = {0, 0, 0};
      for (int sy = sy0; sy < sy1; ++sy)
        for (int sx = sx0; sx < sx1; ++sx)
          for (int c = 0; c < 3; ++c) sum[c] += picture.rgb[(size_t(sy) * size_t(picture.width) + size_t(sx)) * 3 + c];
      const uint64_t count = uint64_t(sy1 - sy0) * uint64_t(sx1 - sx0);
      uint8_t* out = &fitted.rgb[(size_t(top + y) * size_t(width) + size_t(left + x)) * 3];
      // Adding half the count rounds to nearest: 510 over 4 pixels gives 128.
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
    }
  }
  return fitted;
}

Picture compose_sheet(const std::vector<SheetTile>& tiles, int columns, int tile) {
  return compose_sheet(tiles, columns, tile, tile);
}

Picture compose_sheet(const std::vector<SheetTile>& tiles, int columns, int tile_width, int tile_height) {
  const int count = static_cast<int>(tiles.size());
  columns = std::max(1, std::min(columns, count));
  // Rounds up: 5 tiles in 3 columns need (5 + 2) / 3 = 2 rows. With no tiles, columns is 1 and the
  // sheet is one grey cell.
  const int rows = (count + columns - 1) / columns;
  const uint8_t frame[3] = {FRAME_GREY, FRAME_GREY, FRAME_GREY};
  Picture sheet = filled(columns * tile_width, std::max(rows, 1) * tile_height, frame);
  // Two pixels smaller than its cell and set in by one, each tile keeps a 1-pixel frame.
  for (int i = 0; i < count; ++i)
    paste(sheet, tile_picture(tiles[i], tile_width - 2, tile_height - 2), i % columns * tile_width + 1,
          i / columns * tile_height + 1);
  return sheet;
}

std::string tile_numbers(int highest, double water_share, double blue_height, double green_height) {
  char text[160];
  std::snprintf(text, sizeof text, "high %d \u00b7 water %.1f%% \u00b7 blue %.1f \u00b7 green %.1f", highest,
                100 * water_share, blue_height, green_height);
  return text;
}

}  // namespace zorv
