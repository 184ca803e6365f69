/*
 * Writes and reads PNG images in memory through libpng. Both directions hand libpng a PngContext,
 * from which the callbacks take the byte vector to fill or read and in which they leave the error
 * text. libpng reports errors by longjmp, so the calls that work on the image sit in helpers
 * without destructors to skip, while the vectors belong to encode_png and decode_png. Decoding
 * takes two steps, header then rows, so that the size can be judged before memory is set aside for
 * pixels.
 */
#include "export/png_image.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

namespace zorv {

namespace {

struct PngContext {
  char message[200] = "";
  std::vector<uint8_t>* out = nullptr;
  const std::vector<uint8_t>* in = nullptr;
  size_t read_at = 0;
  bool out_of_memory = false;
};

// libpng requires that an error handler does not return; the jump goes to the latest setjmp on
// this png. The text is copied first because decode_png reports it after the png struct is gone.
void on_error(png_structp png, png_const_charp message) {
  auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
  std::snprintf(context->message, sizeof context->message, "%s", message);
  png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints to stderr.
void on_warning(png_structp, png_const_charp) {}

void write_to_memory(png_structp png, png_bytep data, png_size_t size) {
  auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
  try {
    context->out->insert(context->out->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    context->out_of_memory = true;
    png_error(png, "out of memory");
  }
}

void flush_nothing(png_structp) {}

void read_from_memory(png_structp png, png_bytep data, png_size_t size) {
  auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
  // read_at never passes the size, so the subtraction can't wrap: with 4 bytes left a request for
  // 8 fails.
  if (context->in->size() - context->read_at < size) png_error(png, "the file ends early");
  std::memcpy(data, context->in->data() + context->read_at, size);
  context->read_at += size;
}

int channels_of(int colour_type) {
  switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;  // palette indices
  }
}

// Rounded up to whole bytes: 512 RGB pixels of 8 bits take 1536, 3 pixels of 1 bit take 1.
size_t row_bytes(const PngImage& image) {
  return (size_t(image.width) * size_t(channels_of(image.colour_type)) * size_t(image.bit_depth) + 7) / 8;
}

// No C++ object with a destructor may be made in here: libpng leaves by longjmp.
bool encode_into(PngContext& context, const PngImage& image, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, on_error, on_warning);
  if (!png) return false;
  // png and info keep their values from setjmp until the writing is done; a local changed in
  // between would be undefined after a jump.
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &context, write_to_memory, flush_nothing);
  // Level 3 measured a third of level 6's time on a map's colour map, for 4 % more bytes.
  png_set_compression_level(png, 3);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), image.bit_depth, image.colour_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Has no setjmp of its own: an error here jumps to decode_png, which is still running.
bool decode_header(png_structp png, png_infop info, PngImage& image) {
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, colour_type = 0;
  png_get_IHDR(png, info, &width, &height, &bit_depth, &colour_type, nullptr, nullptr, nullptr);
  image.width = int(width);
  image.height = int(height);
  image.stored_bit_depth = bit_depth;
  image.stored_colour_type = colour_type;
  png_set_expand(png);  // palette to RGB, grey to 8 bits, a transparent colour to alpha
  // png_set_expand turns a tRNS chunk into alpha itself; without one an opaque alpha is added.
  // Either way the result is grey + alpha or RGBA, as PixelReader expects.
  if (!(colour_type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_add_alpha(png, 0xffff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Comes after the transformations are set and before the depth and type are asked for, which
  // then describe the decoded rows rather than the file.
  png_read_update_info(png, info);
  image.bit_depth = png_get_bit_depth(png, info);
  image.colour_type = png_get_color_type(png, info);
  return true;
}

bool decode_rows(PngContext& context, png_structp png, png_infop info, png_bytep* rows) {
  // Takes over from the setjmp in decode_png, so an error in the rows comes back here and the
  // caller's row vector is destroyed normally.
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  // Reading to the end also refuses a file cut off after its pixels.
  png_read_end(png, info);
  (void)context;
  return true;
}

}  // namespace

std::vector<uint8_t> encode_png(const PngImage& image) {
  std::vector<uint8_t> out;
  std::vector<png_bytep> rows(size_t(image.height));
  std::vector<uint8_t> samples = image.samples;  // libpng takes rows as non-const
  for (int y = 0; y < image.height; ++y) rows[size_t(y)] = samples.data() + size_t(y) * row_bytes(image);
  PngContext context;
  context.out = &out;
  if (!encode_into(context, image, rows.data())) {
    // Writing to memory fails only when memory runs out.
    throw std::bad_alloc();
  }
  return out;
}

bool decode_png(const std::vector<uint8_t>& bytes, int width, int height, PngImage& image, std::string& error) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    error = "not a PNG file";
    return false;
  }
  PngContext context;
  context.in = &bytes;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::bad_alloc();
  }
  png_set_read_fn(png, &context, read_from_memory);
  bool ok = false;
  // ok is assigned only once decode_header returns, so after an error jump it is still false.
  if (setjmp(png_jmpbuf(png)) == 0) ok = decode_header(png, info, image);
  // The size is checked before any row is allocated.
  const bool right_size = ok && image.width == width && image.height == height;
  if (ok && !right_size) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = "the image is " + std::to_string(image.width) + " x " + std::to_string(image.height) + " pixels, not " +
            std::to_string(width) + " x " + std::to_string(height);
    return false;
  }
  if (ok) {
    image.samples.assign(row_bytes(image) * size_t(image.height), 0);
    std::vector<png_bytep> rows(size_t(image.height));
    for (int y = 0; y < image.height; ++y) rows[size_t(y)] = image.samples.data() + size_t(y) * row_bytes(image);
    ok = decode_rows(context, png, info, rows.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) error = std::string("damaged PNG: ") + context.message;
  return ok;
}

std::string png_kind(int bit_depth, int colour_type) {
  const char* kind = colour_type == PNG_COLOR_TYPE_GRAY         ? "grey"
                     : colour_type == PNG_COLOR_TYPE_GRAY_ALPHA ? "grey with alpha"
                     : colour_type == PNG_COLOR_TYPE_RGB        ? "RGB"
                     : colour_type == PNG_COLOR_TYPE_RGB_ALPHA  ? "RGBA"
                     : colour_type == PNG_COLOR_TYPE_PALETTE    ? "palette"
                                                                : "unknown";
  return std::to_string(bit_depth) + "-bit " + kind;
}

}  // namespace zorv
