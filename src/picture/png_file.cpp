#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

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

// libpng is C: no exception may pass through it, so running out of memory
// becomes a libpng error, which encode turns back into std::bad_alloc.
void append_to_vector(png_structp png, png_bytep data, png_size_t size) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  try {
    bytes->insert(bytes->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");
  }
}

void no_flush(png_structp) {}

// No C++ object with a destructor may live in here: libpng leaves by longjmp.
bool encode(std::vector<uint8_t>& out, const Picture& picture, PngError& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, append_to_vector, no_flush);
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

// 0 or the errno value of the step that failed.
int write_all(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return errno;
    done += static_cast<size_t>(wrote);
  }
  return 0;
}

}  // namespace

std::vector<uint8_t> encode_png(const Picture& picture) {
  std::vector<uint8_t> bytes;
  PngError error;
  // Pictures are built in memory, so libpng can only fail here for want of it.
  if (!encode(bytes, picture, error)) throw std::bad_alloc();
  return bytes;
}

bool write_png(const Picture& picture, const std::string& path, std::string& error) {
  const std::vector<uint8_t> bytes = encode_png(picture);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  int failure = write_all(fd, bytes);
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0) return true;
  error = std::strerror(failure);
  // No half-written picture left behind; a device or pipe written through is not ours to remove.
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
  return false;
}

}  // namespace zorv
