/*
 * Adds a key below a height view: a ramp of tints with ticks, a water swatch, a scale bar and a
 * compass. The caller's scale, raised to at least 1, becomes the unit u that sizes and places the
 * parts. The widths of the parts are added up first, since they decide how wide the result must
 * be. The parts are then drawn into a separate strip in its own coordinates, and the strip is
 * copied under the view.
 */
#include <algorithm>
#include <string>

#include "picture/draw.h"
#include "picture/picture.h"

namespace zorv {

namespace {

constexpr uint32_t STRIP_RGB = 0x181818;
constexpr uint32_t INK_RGB = 0xf0f0f0;
constexpr int TICKS[] = {0, 16, 32, 48, 63};
constexpr int SCALE_BAR_COLUMNS = 64;

void draw_ramp(Picture& strip, const HeightLegendLayout& layout, int u) {
  // Each cell starts where the last one ends, so the bar has no gaps.
  for (int height = 0; height < VXL_HEIGHT; ++height)
    fill_rect(strip, layout.bar_left + height * layout.step, layout.bar_top, layout.bar_left + (height + 1) * layout.step,
              layout.bar_bottom, height_tint(height));
  for (int height : TICKS) {
    const int x = layout.tick_x(height);
    fill_rect(strip, x - u / 2, layout.bar_bottom, x - u / 2 + u, layout.bar_bottom + 3 * u, INK_RGB);
    const std::string number = std::to_string(height);
    draw_text(strip, number, x - text_width(number, u) / 2, layout.bar_bottom + 4 * u, u, INK_RGB);
  }
  draw_text(strip, "height", layout.bar_left, 2 * u, u, INK_RGB);
}

void draw_water_key(Picture& strip, int left, int u) {
  fill_rect(strip, left, 12 * u, left + 12 * u, 24 * u, HEIGHT_VIEW_WATER);
  draw_text(strip, "water", left + 15 * u, 15 * u, u, INK_RGB);
}

// columns: how many pixels a map column takes in the picture above.
void draw_scale_bar(Picture& strip, int left, int u, double columns) {
  // Rounded to the nearest pixel, so 0.5 pixels per column gives 32; at least 2 * u, so that the
  // two end marks, each u wide, never overlap.
  const int length = std::max(2 * u, static_cast<int>(SCALE_BAR_COLUMNS * columns + 0.5));
  fill_rect(strip, left, 16 * u, left + length, 18 * u, INK_RGB);
  fill_rect(strip, left, 13 * u, left + u, 21 * u, INK_RGB);
  fill_rect(strip, left + length - u, 13 * u, left + length, 21 * u, INK_RGB);
  draw_text(strip, std::to_string(SCALE_BAR_COLUMNS) + " columns", left, 24 * u, u, INK_RGB);
}

// North is low y (up), east high x (right), as --fort names the sides.
void draw_compass(Picture& strip, int centre_x, int u) {
  const int centre_y = 22 * u, arm = 9 * u;
  fill_rect(strip, centre_x - arm, centre_y, centre_x + arm + 1, centre_y + u, INK_RGB);
  fill_rect(strip, centre_x, centre_y - arm, centre_x + u, centre_y + arm + 1, INK_RGB);
  // Half the row is added on each side: at u = 1 the rows are 1, 1, 3 and 3 pixels wide from the
  // tip down.
  for (int row = 0; row < 4 * u; ++row)  // the arrowhead on the north arm
    fill_rect(strip, centre_x - row / 2, centre_y - arm + row, centre_x + u + row / 2, centre_y - arm + row + 1, INK_RGB);
  const auto letter = [&](const char* text, int x, int y) { draw_text(strip, text, x, y, u, INK_RGB); };
  const auto half = [&](const char* text) { return text_width(text, u) / 2; };
  letter("N", centre_x - half("N"), centre_y - arm - 9 * u);
  letter("S", centre_x - half("S"), centre_y + arm + 2 * u);
  letter("W", centre_x - arm - 2 * u - text_width("W", u), centre_y - 3 * u);
  letter("E", centre_x + arm + 3 * u, centre_y - 3 * u);
}

}  // namespace

// At scale 2 a height takes 6 pixels and tick_x(63) is 16 + 378 + 3 = 397.
HeightLegendLayout height_legend_layout(int scale) {
  const int u = std::max(1, scale);
  HeightLegendLayout layout;
  layout.height = 48 * u;
  layout.step = 3 * u;
  layout.bar_left = 8 * u;
  layout.bar_top = 12 * u;
  layout.bar_bottom = 24 * u;
  return layout;
}

Picture with_height_legend(const Picture& view, int scale, double pixels_per_column) {
  const int u = std::max(1, scale);
  const HeightLegendLayout layout = height_legend_layout(u);
  const int after_bar = layout.bar_left + VXL_HEIGHT * layout.step;
  // The 60 * u holds room for the scale bar's caption when the bar is shorter: "64 columns" takes
  // 59 * u in the 5 x 7 font. At scale 1 and one pixel per column this is 200 + 64 + 64 + 34 =
  // 362.
  const int compass_x =
      after_bar + 64 * u + std::max(60 * u, static_cast<int>(SCALE_BAR_COLUMNS * pixels_per_column)) + 34 * u;
  // A view narrower than the legend (a sheet of one or two small tiles) gets
  // a wider picture, the view at its left on the strip's colour.
  Picture joined;
  joined.width = std::max(view.width, compass_x + 24 * u);
  joined.height = view.height + layout.height;
  joined.rgb.resize(size_t(joined.width) * size_t(joined.height) * 3);
  fill_rect(joined, 0, 0, joined.width, joined.height, STRIP_RGB);
  // Row by row, because the joined rows may be longer than the view's.
  for (int y = 0; y < view.height; ++y)
    std::copy_n(&view.rgb[size_t(y) * size_t(view.width) * 3], size_t(view.width) * 3,
                &joined.rgb[size_t(y) * size_t(joined.width) * 3]);
  Picture strip;
  strip.width = joined.width;
  strip.height = layout.height;
  strip.rgb.resize(size_t(strip.width) * size_t(strip.height) * 3);
  fill_rect(strip, 0, 0, strip.width, strip.height, STRIP_RGB);
  draw_ramp(strip, layout, u);
  draw_water_key(strip, after_bar + 14 * u, u);
  draw_scale_bar(strip, after_bar + 64 * u, u, pixels_per_column);
  draw_compass(strip, compass_x, u);
  // One block copy is enough only because the strip is exactly as wide as the joined picture; it
  // starts after view.height full rows.
  std::copy(strip.rgb.begin(), strip.rgb.end(), joined.rgb.begin() + static_cast<std::ptrdiff_t>(size_t(view.height) * size_t(joined.width) * 3));
  return joined;
}

}  // namespace zorv
