#include <png.h>

#include <cstring>

#include "picture/picture.h"

bool write_png(const Picture& picture, const std::string& path, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  // Previews are made often and thrown away often: speed over size.
  image.flags = PNG_IMAGE_FLAG_FAST;
  // libpng removes a half-written file itself when it fails.
  if (png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr)) return true;
  error = image.message[0] ? image.message : "cannot write the picture";
  png_image_free(&image);
  return false;
}
