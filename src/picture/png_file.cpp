#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <new>
#include <stdexcept>

#include "output/output_file.h"
#include "picture/picture.h"

namespace zorv {

namespace {

void on_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void on_png_warning(png_structp, png_const_charp) {}

// libpng is C: nothing may be thrown through it, so a full memory is passed
// back through its own error path.
void append_bytes(png_structp png, png_bytep data, png_size_t size) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bool grown = true;
  try {
    bytes->insert(bytes->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  if (!grown) png_error(png, "out of memory");
}

void no_flush(png_structp) {}

// No C++ object with a destructor may live in here: libpng leaves by longjmp.
// Once the picture was checked, libpng can only fail for want of memory.
bool encode_into(std::vector<uint8_t>* bytes, const Picture& picture) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, bytes, append_bytes, no_flush);
  // Previews are made often and thrown away often: speed over size. Unfiltered
  // rows came out both faster and smaller than filtered ones on real maps,
  // whose pictures are large runs of flat colour and black background.
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) png_write_row(png, &picture.rgb[size_t(y) * size_t(picture.width) * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<uint8_t> encode_png(const Picture& picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgb.size() != size_t(picture.width) * size_t(picture.height) * 3)
    throw std::invalid_argument("a PNG needs at least one pixel and three bytes for each");
  std::vector<uint8_t> bytes;
  if (!encode_into(&bytes, picture)) throw std::bad_alloc();
  return bytes;
}

std::error_code write_png(const Picture& picture, const std::string& path) {
  // Opened first, so that a picture that cannot be written costs no encoding.
  zorv::OutputFile out;
  if (std::error_code error = out.open(path)) return error;
  std::vector<uint8_t> bytes;
  try {
    bytes = encode_png(picture);
  } catch (const std::bad_alloc&) {
    return std::make_error_code(std::errc::not_enough_memory);
  }
  if (std::error_code error = out.write(bytes.data(), bytes.size())) return error;
  return out.finish();
}

}  // namespace zorv
