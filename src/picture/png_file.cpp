#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "picture/picture.h"

namespace zorv {

namespace {

struct PngError {
  char message[200] = "";
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngError*>(png_get_error_ptr(png));
  std::snprintf(error->message, sizeof error->message, "%s", message);
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// No C++ object with a destructor may live in here: libpng leaves by longjmp.
bool encode(FILE* out, const Picture& picture, PngError& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out);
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

bool write_png(const Picture& picture, const std::string& path, std::string& error) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    error = std::strerror(errno);
    return false;
  }
  PngError png_error;
  const bool encoded = encode(out, picture, png_error);
  const bool written = !std::ferror(out);
  const bool closed = std::fclose(out) == 0;
  if (encoded && written && closed) return true;
  error = !encoded && png_error.message[0] ? png_error.message : "cannot write the picture";
  std::remove(path.c_str());  // no half-written picture left behind
  return false;
}

}  // namespace zorv
