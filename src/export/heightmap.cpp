/*
 * Writes a map's column heights and top colours as PNG samples, and reads such images back into
 * one value per column. Samples lie in column order without padding, and 16-bit ones have the high
 * byte first. The writers find each column's surface through top_voxel; the heightmap functions
 * convert between heights and greys with the rounding helpers.
 */
#include <png.h>

#include <bit>

#include "export/export.h"
#include "export/png_image.h"

namespace zorv {

namespace {

constexpr int IMAGE_SIDE = 512;
constexpr int TOP_HEIGHT = VXL_HEIGHT - 1;

// File z of the column's top solid voxel, or -1.
int top_voxel(const VxlMap& map, int column) {
  // Bit z stands for the voxel at file z, counted down from the top, so the lowest set bit is the
  // highest voxel. Zero is tested first because countr_zero would give 64 for it.
  const uint64_t solid = map.solid[column];
  return solid ? std::countr_zero(solid) : -1;
}

int column_height(const VxlMap& map, int column) {
  const int top = top_voxel(map, column);
  // An empty column and one with only its bottom voxel both give 0, so a heightmap cannot tell
  // them apart.
  return top < 0 ? 0 : TOP_HEIGHT - top;
}


}  // namespace

// Adding half the divisor rounds to nearest: height 1 gives (65535 + 31) / 63 = 1040. Heights must
// lie in 0..63, as the cast would wrap a larger result.
uint16_t height_to_grey16(int height) { return static_cast<uint16_t>((height * 65535 + TOP_HEIGHT / 2) / TOP_HEIGHT); }
// Grey 1040 comes back as (65520 + 32767) / 65535 = 1.
int grey16_to_height(uint16_t grey) { return (int(grey) * TOP_HEIGHT + 65535 / 2) / 65535; }
// About four neighbouring greys share a height; 128 gives (8064 + 127) / 255 = 32.
int grey8_to_height(uint8_t grey) { return (int(grey) * TOP_HEIGHT + 255 / 2) / 255; }

std::vector<uint8_t> heightmap_png(const VxlMap& map) {
  PngImage image{map.size_x, map.size_y, 16, PNG_COLOR_TYPE_GRAY, {}};
  image.samples.resize(size_t(map.columns()) * 2);
  for (int column = 0; column < map.columns(); ++column) {
    const uint16_t grey = height_to_grey16(column_height(map, column));
    // Grey 1040 is 0x0410 and is stored as 04, then 10.
    image.samples[2 * size_t(column)] = uint8_t(grey >> 8);
    image.samples[2 * size_t(column) + 1] = uint8_t(grey);
  }
  return encode_png(image);
}

std::vector<uint8_t> colour_map_png(const VxlMap& map) {
  PngImage image{map.size_x, map.size_y, 8, PNG_COLOR_TYPE_RGB, {}};
  image.samples.resize(size_t(map.columns()) * 3);
  for (int column = 0; column < map.columns(); ++column) {
    const int top = top_voxel(map, column);
    const uint32_t rgb = top < 0 ? 0 : vxl_filled_colour(map, column, top);
    uint8_t* pixel = &image.samples[3 * size_t(column)];
    pixel[0] = uint8_t(rgb >> 16), pixel[1] = uint8_t(rgb >> 8), pixel[2] = uint8_t(rgb);
  }
  return encode_png(image);
}

bool read_heightmap_png(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& heights, std::string& error) {
  PngImage image;
  if (!decode_png(bytes, IMAGE_SIDE, IMAGE_SIDE, image, error)) return false;
  // This must come before the loop, which counts on one byte per pixel at 8 bits and two at 16.
  if (image.colour_type != PNG_COLOR_TYPE_GRAY || (image.bit_depth != 8 && image.bit_depth != 16)) {
    error = "a heightmap must be 8- or 16-bit grey, not " + png_kind(image.bit_depth, image.colour_type);
    return false;
  }
  heights.resize(size_t(IMAGE_SIDE) * IMAGE_SIDE);
  for (size_t k = 0; k < heights.size(); ++k)
    heights[k] = static_cast<uint8_t>(
        image.bit_depth == 8 ? grey8_to_height(image.samples[k])
                             : grey16_to_height(uint16_t(image.samples[2 * k] << 8 | image.samples[2 * k + 1])));
  return true;
}

bool read_colour_map_png(const std::vector<uint8_t>& bytes, std::vector<uint32_t>& colours, std::string& error) {
  PngImage image;
  if (!decode_png(bytes, IMAGE_SIDE, IMAGE_SIDE, image, error)) return false;
  // The loop below steps three bytes per pixel, which holds only for this kind of image.
  if (image.colour_type != PNG_COLOR_TYPE_RGB || image.bit_depth != 8) {
    error = "a colour map must be 8-bit RGB, not " + png_kind(image.bit_depth, image.colour_type);
    return false;
  }
  colours.resize(size_t(IMAGE_SIDE) * IMAGE_SIDE);
  for (size_t k = 0; k < colours.size(); ++k) {
    const uint8_t* pixel = &image.samples[3 * k];
    colours[k] = uint32_t(pixel[0]) << 16 | uint32_t(pixel[1]) << 8 | pixel[2];
  }
  return true;
}

}  // namespace zorv
