/*
 * Turns the heights and top colours of a map's columns into PNG images and reads such images back
 * into one value per column. The writers fill a PngImage column by column and pass it to
 * encode_png. The readers let decode_png check the size and expand the pixels, judge the type and
 * depth the file was stored with, then go through PixelReader and stop at the first pixel they
 * can't use. Pixel k is column k in both directions, and 16-bit samples lie high byte first.
 */
#include <png.h>

#include <algorithm>
#include <bit>
#include <cstdio>

#include "export/export.h"
#include "export/png_image.h"

namespace zorv {

namespace {

constexpr int IMAGE_SIDE = 512;
constexpr int TOP_HEIGHT = VXL_HEIGHT - 1;

// A heightmap has no value for a column without a solid voxel: it is written
// as the bottom layer's height, 0.
int column_height(const VxlMap& map, int column) {
  return std::max(0, vxl_column_height(map, column % map.size_x, column / map.size_x));
}

struct Pixel {
  unsigned red, green, blue, alpha;
};

// The pixels of a decoded image (grey + alpha or RGBA, 8 or 16 bits), grey
// read as red = green = blue.
class PixelReader {
 public:
  explicit PixelReader(const PngImage& image)
      : image_(image), wide_(image.bit_depth == 16), grey_(image.colour_type == PNG_COLOR_TYPE_GRAY_ALPHA),
        opaque(wide_ ? 0xffffu : 0xffu) {}

  Pixel at(size_t pixel) const {
    // decode_png leaves an alpha channel in each image, so there are just these two layouts.
    const size_t channels = grey_ ? 2 : 4;
    const size_t first = pixel * channels;
    if (grey_) {
      const unsigned grey = sample(first);
      return {grey, grey, grey, sample(first + 1)};
    }
    return {sample(first), sample(first + 1), sample(first + 2), sample(first + 3)};
  }

 private:
  unsigned sample(size_t index) const {
    if (!wide_) return image_.samples[index];
    return unsigned(image_.samples[2 * index]) << 8 | image_.samples[2 * index + 1];
  }

  // Held by reference: the image must outlive the reader.
  const PngImage& image_;
  const bool wide_;
  const bool grey_;

 public:
  // Members are initialised in the order they are declared, and this one reads wide_, so it has to
  // stay below it.
  const unsigned opaque;
};

std::string pixel_place(const PngImage& image, size_t pixel) {
  char text[48];
  std::snprintf(text, sizeof text, "(%zu, %zu)", pixel % size_t(image.width), pixel / size_t(image.width));
  return text;
}

// A map has no see-through columns: an image with any is refused rather than
// guessed at.
bool transparent_pixel(const PngImage& image, size_t pixel, const char* what, std::string& error) {
  char text[200];
  std::snprintf(text, sizeof text,
                "a %s must be opaque, but pixel %s is transparent (alpha below the full value): flatten the image "
                "first",
                what, pixel_place(image, pixel).c_str());
  error = text;
  // Never true, so a reader can return this call's result as its own failure.
  return false;
}

}  // namespace

// Adding half the divisor rounds to nearest: height 32 gives (32 * 65535 + 31) / 63 = 33288, and
// grey16_to_height gives (33288 * 63 + 32767) / 65535 = 32 again. Heights must be 0..63 to fit 16
// bits.
uint16_t height_to_grey16(int height) { return static_cast<uint16_t>((height * 65535 + TOP_HEIGHT / 2) / TOP_HEIGHT); }
int grey16_to_height(uint16_t grey) { return (int(grey) * TOP_HEIGHT + 65535 / 2) / 65535; }
int grey8_to_height(uint8_t grey) { return (int(grey) * TOP_HEIGHT + 255 / 2) / 255; }

std::vector<uint8_t> heightmap_png(const VxlMap& map) {
  PngImage image{map.size_x, map.size_y, 16, PNG_COLOR_TYPE_GRAY, {}};
  image.samples.resize(size_t(map.columns()) * 2);
  for (int column = 0; column < map.columns(); ++column) {
    const uint16_t grey = height_to_grey16(column_height(map, column));
    image.samples[2 * size_t(column)] = uint8_t(grey >> 8);
    image.samples[2 * size_t(column) + 1] = uint8_t(grey);
  }
  return encode_png(image);
}

std::vector<uint8_t> colour_map_png(const VxlMap& map) {
  PngImage image{map.size_x, map.size_y, 8, PNG_COLOR_TYPE_RGB, {}};
  image.samples.resize(size_t(map.columns()) * 3);
  for (int column = 0; column < map.columns(); ++column) {
    // Not column_height, which would turn a column without solid voxels into height 0; here the
    // negative value has to survive to select black. Height 40 is file z 63 - 40 = 23.
    const int height = vxl_column_height(map, column % map.size_x, column / map.size_x);
    const uint32_t rgb = height < 0 ? 0 : vxl_filled_colour(map, column, TOP_HEIGHT - height);  // file z of the top
    uint8_t* pixel = &image.samples[3 * size_t(column)];
    pixel[0] = uint8_t(rgb >> 16), pixel[1] = uint8_t(rgb >> 8), pixel[2] = uint8_t(rgb);
  }
  return encode_png(image);
}

bool read_heightmap_png(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& heights, std::string& error) {
  PngImage image;
  if (!decode_png(bytes, IMAGE_SIDE, IMAGE_SIDE, image, error)) return false;
  const int stored_type = image.stored_colour_type;
  const bool grey = stored_type == PNG_COLOR_TYPE_GRAY || stored_type == PNG_COLOR_TYPE_GRAY_ALPHA;
  const bool deep_enough = image.stored_bit_depth == 8 || image.stored_bit_depth == 16;
  // PNG stores fewer than 8 bits only for grey and palette images, so this refuses grey of 1, 2 or
  // 4 bits. A palette image passes here and is judged by its pixels below.
  if ((grey || stored_type == PNG_COLOR_TYPE_RGB || stored_type == PNG_COLOR_TYPE_RGB_ALPHA) && !deep_enough) {
    error = "a heightmap must be 8- or 16-bit grey, not " + png_kind(image.stored_bit_depth, stored_type);
    return false;
  }
  const PixelReader pixels(image);
  heights.resize(size_t(IMAGE_SIDE) * IMAGE_SIDE);
  for (size_t k = 0; k < heights.size(); ++k) {
    const Pixel pixel = pixels.at(k);
    if (pixel.alpha != pixels.opaque) return transparent_pixel(image, k, "heightmap", error);
    if (pixel.red != pixel.green || pixel.green != pixel.blue) {
      error = "a heightmap must be grey, but pixel " + pixel_place(image, k) + " of this " +
              png_kind(image.stored_bit_depth, stored_type) + " image is not (its red, green and blue differ)";
      return false;
    }
    // The depth after decoding picks the scale, so an expanded palette image takes the 8-bit one.
    heights[k] = static_cast<uint8_t>(image.bit_depth == 8 ? grey8_to_height(uint8_t(pixel.red))
                                                           : grey16_to_height(pixel.red));
  }
  return true;
}

bool read_colour_map_png(const std::vector<uint8_t>& bytes, std::vector<uint32_t>& colours, std::string& error) {
  PngImage image;
  if (!decode_png(bytes, IMAGE_SIDE, IMAGE_SIDE, image, error)) return false;
  const int stored_type = image.stored_colour_type;
  const bool rgb = stored_type == PNG_COLOR_TYPE_RGB || stored_type == PNG_COLOR_TYPE_RGB_ALPHA;
  // A palette of any depth will do, as decoding expands it to 8-bit RGB. Refusing 16-bit RGB keeps
  // each sample within 8 bits, which the packing below needs.
  if (!(stored_type == PNG_COLOR_TYPE_PALETTE || (rgb && image.stored_bit_depth == 8))) {
    error = "a colour map must be 8-bit RGB, RGBA or palette colour, not " +
            png_kind(image.stored_bit_depth, stored_type);
    return false;
  }
  const PixelReader pixels(image);
  colours.resize(size_t(IMAGE_SIDE) * IMAGE_SIDE);
  for (size_t k = 0; k < colours.size(); ++k) {
    const Pixel pixel = pixels.at(k);
    if (pixel.alpha != pixels.opaque) return transparent_pixel(image, k, "colour map", error);
    colours[k] = uint32_t(pixel.red) << 16 | uint32_t(pixel.green) << 8 | pixel.blue;
  }
  return true;
}

}  // namespace zorv
