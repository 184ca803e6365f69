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
// topmost solid voxel, darker the lower it stands and lit from the top left.
Picture render_top_view(const VxlMap& map);

// The whole map seen from above the high-x, high-y corner: each voxel a 4 x 4
// hexagon of a top face and its two visible sides, 2 (x + y) pixels wide.
Picture render_iso_view(const VxlMap& map);

// Every pixel as a scale x scale block.
Picture scale_picture(const Picture& picture, int scale);

// The picture as an RGB PNG file's bytes, compressed for speed over size.
// Throws std::bad_alloc, or std::invalid_argument for a picture without pixels.
std::vector<uint8_t> encode_png(const Picture& picture);

// Writes the PNG through the safe output: the target is replaced whole or
// left as it was, and a failure leaves no file behind.
std::error_code write_png(const Picture& picture, const std::string& path);

}  // namespace zorv
