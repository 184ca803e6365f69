// PNG encoding and decoding in memory through libpng, for the image exports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorv {

// Samples row by row, top row first; 16-bit samples big-endian, as PNG stores them.
struct PngImage {
  int width = 0;
  int height = 0;
  int bit_depth = 8;  // 8 or 16
  int colour_type = 0;  // PNG_COLOR_TYPE_*
  std::vector<uint8_t> samples;
  // What a decoded file held, before it was brought to the form above.
  int stored_bit_depth = 0;
  int stored_colour_type = 0;
};

std::vector<uint8_t> encode_png(const PngImage& image);

// Decodes a PNG of the given size into grey + alpha or RGBA samples of 8 or
// 16 bits, as image editors' many forms come: palette colours become RGBA,
// grey below 8 bits becomes 8-bit, a transparent-colour chunk becomes alpha and
// an image without alpha gets an opaque one. False with a message if it is not
// a PNG, is damaged or has another size (told before its rows are allocated).
bool decode_png(const std::vector<uint8_t>& bytes, int width, int height, PngImage& image, std::string& error);

// "8-bit RGB", "16-bit grey", ... for messages.
std::string png_kind(int bit_depth, int colour_type);

}  // namespace zorv
