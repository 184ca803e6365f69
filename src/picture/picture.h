// Preview pictures of a decoded map, as map makers publish them with a map:
// a top-down overview and an isometric bird's-eye view, saved as PNG.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "vxl/vxl.h"
#include "zorv/layout.hpp"

namespace zorv {

// 8-bit RGB, rows from the top, three bytes per pixel.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

constexpr int PICTURE_MAX_SCALE = 4;

// One pixel per column (x to the right, y down): the colour of the column's
// topmost solid voxel, hill-shaded by its slope (lit from the top left) and a
// little darker the lower it stands.
Picture render_top_view(const VxlMap& map);

// Where the uncropped iso frame's pixel (0, 0) went: the cropped picture
// starts at (left, top) of the frame.
struct IsoCrop {
  int left = 0, top = 0;
};

// The whole map seen from above the high-x, high-y corner: each voxel a 4 x 4
// hexagon of a top face and its two visible sides, 2 (x + y) pixels wide,
// cropped to the pixels the map's voxels cover (what was cut, into crop).
Picture render_iso_view(const VxlMap& map, IsoCrop* crop = nullptr);

// One pixel per column as the top view, each column tinted by its height
// (height_tint) and hill-shaded as the top view is; water (a column whose
// top is the bottom layer) is flat HEIGHT_VIEW_WATER.
Picture render_height_view(const VxlMap& map);
constexpr uint32_t HEIGHT_VIEW_WATER = 0x2a6fd6;  // 0xRRGGBB
// 0xRRGGBB of a column whose top stands `height` voxels above the bottom
// layer: HEIGHT_VIEW_WATER at 0, a hypsometric land ramp from 1 to 63.
uint32_t height_tint(int height);

// The strip under a height view: the ramp as a bar of 64 cells with ticks
// and their heights, a water swatch, a scale bar of 64 columns and a compass
// naming the sides as --fort does (north up, east right).
struct HeightLegendLayout {
  int height = 0;  // of the strip
  int bar_left = 0, bar_top = 0, bar_bottom = 0;  // in the strip
  int step = 0;    // pixels per height in the bar
  int tick_x(int h) const { return bar_left + h * step + step / 2; }
};
HeightLegendLayout height_legend_layout(int scale);
// The view with the strip added below it; pixels_per_column: how many pixels
// a map column takes in the view, for the scale bar. A view narrower than the
// legend (about 380 pixels at scale 1) is widened to it on the strip's colour.
Picture with_height_legend(const Picture& view, int scale, double pixels_per_column);

// Where a view puts a column: the pixel in the middle of the column's top.
struct ColumnPlacement {
  bool iso = false;
  int scale = 1;
  IsoCrop crop;  // of the iso view
};
void column_pixel(const ColumnPlacement& placement, const VxlMap& map, int x, int y, int& px, int& py);

// Draws the outlines of the two start regions (the columns zorvgen -d paints,
// turned for the fort's side) over a picture of the map: bold lines in the
// team colours on a dark halo, joined up over trees and steps, and a key in
// the bottom-left corner.
void draw_start_regions(Picture& picture, const VxlMap& map, const ColumnPlacement& placement,
                        FortSide side = FortSide::east);

// Writes UTF-8 text into the top-left corner in white on a dark box, in DejaVu
// Sans at label_size_for the picture's width. Text too long for the picture
// is cut at its end, with an ellipsis. Without the font file, the built-in
// 5 x 7 font draws it (printable ASCII only; other bytes show as '?').
void draw_label(Picture& picture, const std::string& text);
// Lines one under the other, each as draw_label draws it.
void draw_label_lines(Picture& picture, const std::vector<std::string>& lines);
// Pixels per em of a label on a picture this wide.
int label_size_for(int width);
// Short ASCII text (legends, keys) with its top-left corner at (left, top), in
// 0xRRGGBB: DejaVu Sans at 10 x scale pixels per em, its capitals 7 x scale
// high; without the font file the 5 x 7 font, `scale` times.
void draw_text(Picture& picture, const std::string& text, int left, int top, int scale, uint32_t rgb);
int text_width(const std::string& text, int scale);
// Text lines, each cut to the width, from `top` down, for messages in a picture.
void draw_text_lines(Picture& picture, const std::vector<std::string>& lines, int top, int scale);

// The picture shrunk (averaging the pixels each new one covers) to fit in
// width x height without changing its shape, centred on black.
Picture fit_picture(const Picture& picture, int width, int height);

// One tile of a contact sheet: a picture to fit in it, or (when error is not
// empty) a red tile that shows the error; either way labelled.
struct SheetTile {
  Picture picture;
  std::string label;
  std::string error;
  std::string numbers;     // a second line under the label, when not empty
  std::string sort_value;  // what sheet --sort-by orders the tiles by; empty sorts last
};

// The key numbers of a tile's second line: "high 18 · water 2.2% · blue 10.1 · green 2.1".
std::string tile_numbers(int highest, double water_share, double blue_height, double green_height);

// The tiles in rows of `columns` (fewer if there are fewer tiles), each
// tile x tile pixels with a 1-pixel dark frame: columns * tile pixels wide,
// rows * tile high.
Picture compose_sheet(const std::vector<SheetTile>& tiles, int columns, int tile);
// The same with tiles tile_width x tile_height (iso tiles are twice as wide as high).
Picture compose_sheet(const std::vector<SheetTile>& tiles, int columns, int tile_width, int tile_height);
// A picture of a map as render and sheet draw it: the view, then the start
// regions over it, the height view's legend and the label.
enum class View { top, iso, height };
struct ViewSettings {
  View view = View::top;
  bool start_regions = false;
  // Where the start regions lie: the fort's side, or (unset, for a map file)
  // the side its curtain wall stands on, east when none is found.
  std::optional<FortSide> side;
  bool legend = true;              // the height view's
  int scale = 1;
  std::string label;  // none when empty
};
Picture picture_of_map(const VxlMap& map, const ViewSettings& settings);
// "top", "iso" or "height"; false for another word.
bool view_from_name(const std::string& name, View& view);

// The built-in font's scale that suits a tile: 1 below 200 pixels, 2 from there.
int label_scale_for(int tile);

// Every pixel as a scale x scale block.
Picture scale_picture(const Picture& picture, int scale);

// The picture as an RGB PNG file's bytes, compressed for speed over size.
// Throws std::bad_alloc, or std::invalid_argument for a picture without pixels.
std::vector<uint8_t> encode_png(const Picture& picture);

// Writes the PNG through the safe output: the target is replaced whole or
// left as it was, and a failure leaves no file behind.
std::error_code write_png(const Picture& picture, const std::string& path);

}  // namespace zorv
