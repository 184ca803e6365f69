// Preview pictures of a decoded map, as map makers publish them with a map:
// a top-down overview and an isometric bird's-eye view, saved as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "vxl/vxl.h"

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

// The whole map seen from above the high-x, high-y corner: each voxel a 4 x 4
// hexagon of a top face and its two visible sides, 2 (x + y) pixels wide,
// cropped to the pixels the map's voxels cover.
Picture render_iso_view(const VxlMap& map);

// Recolours the outlines of the two start regions as zorvgen's -d paints them,
// so that a picture of any map shows where they lie: the picture of a map so
// marked equals the picture of the same seed made with -d, on a turned map
// (its fort found on another side) too.
void mark_start_regions(VxlMap& map);

// Writes text into the top-left corner in white on a dark box, with a built-in
// 5 x 7 font enlarged `scale` times. Text too long for the picture loses its
// start ("...name.vxl"); bytes outside printable ASCII show as '?'.
void draw_label(Picture& picture, const std::string& text, int scale);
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
};

// The tiles in rows of `columns` (fewer if there are fewer tiles), each
// tile x tile pixels with a 1-pixel dark frame: columns * tile pixels wide,
// rows * tile high.
Picture compose_sheet(const std::vector<SheetTile>& tiles, int columns, int tile);
// A picture of a map as render and sheet draw it: the view, then the start
// regions marked in the map (so they stay marked in it) and the label.
struct ViewSettings {
  bool iso = false;
  bool start_regions = false;
  int scale = 1;
  std::string label;  // none when empty
};
Picture picture_of_map(VxlMap& map, const ViewSettings& settings);

// The label scale that suits a tile: 1 below 200 pixels, 2 from there.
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
