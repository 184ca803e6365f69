/*
 * Decodes UTF-8 and measures and draws text with FreeType, using one face that is shared by the
 * whole process. Text is decoded to code points first; the measuring and drawing functions take
 * those, lock the face through thread_font and set the pixel size anew on each call, since the
 * last caller may have left another. Without a usable face they fall back to plain results and
 * draw nothing.
 */
#include "picture/font_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <mutex>

#ifndef ZORV_FONT_FILE
#define ZORV_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace zorv {

namespace {

// One FreeType library and face for the process, used under a lock: FreeType
// objects are not shared between threads, and sheets draw their tiles on
// several. One face, loaded once, also keeps the text of every tile the same
// when memory runs short later (a face per thread could fail on some).
class ThreadFont {
 public:
  ThreadFont() {
    // After a failure here or in the next call face_ is null, and at_size then answers nullptr for
    // every size.
    if (FT_Init_FreeType(&library_)) return;
    if (FT_New_Face(library_, font_path().c_str(), 0, &face_)) face_ = nullptr;
  }
  ~ThreadFont() {
    // The face goes first: FT_Done_FreeType also destroys the library's faces, so the other order
    // would release this one twice.
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  ThreadFont(const ThreadFont&) = delete;
  ThreadFont& operator=(const ThreadFont&) = delete;

  // The face at size pixels per em, or nullptr.
  FT_Face at_size(int size) {
    // A width of 0 means the same as the height. Sizes below 1 are raised before the cast, which
    // would turn a negative one into a huge number.
    if (!face_ || FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(std::max(1, size)))) return nullptr;
    return face_;
  }
  FT_Face face() const { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

struct LockedFont {
  std::unique_lock<std::mutex> lock;
  ThreadFont& font;
};

// The lock is taken before the font is first built and travels with the result, so the face stays
// reserved while the caller keeps the LockedFont. The mutex is not recursive: a function holding
// one must not call another that locks the font.
LockedFont thread_font() {
  static std::mutex mutex;
  std::unique_lock lock(mutex);
  static ThreadFont font;
  return {std::move(lock), font};
}

void blend(Picture& picture, int x, int y, uint32_t rgb, int coverage) {
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height || coverage <= 0) return;
  uint8_t* pixel = &picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3];
  for (int channel = 0; channel < 3; ++channel) {
    const int ink = static_cast<int>((rgb >> (16 - 8 * channel)) & 0xff);
    // Adding 127 rounds to the nearest value: ink 255 over 0 at coverage 128 gives 32767 / 255 =
    // 128, and coverage 255 gives the ink exactly.
    pixel[channel] = static_cast<uint8_t>((ink * coverage + pixel[channel] * (255 - coverage) + 127) / 255);
  }
}

}  // namespace

// The lead byte tells how many bytes follow and the least code point that needs that length. Empty
// text is valid.
bool is_valid_utf8(const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    int more = 0;
    char32_t point = 0, least = 0;
    if (lead < 0x80) {
      ++at;
      continue;
    } else if ((lead & 0xe0) == 0xc0) {
      more = 1, point = lead & 0x1f, least = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
      more = 2, point = lead & 0x0f, least = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
      more = 3, point = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // For E2 82 at the end of the text, more is 2 but only one byte follows, so it is refused
    // before any read past the end.
    if (at + static_cast<size_t>(more) >= text.size()) return false;  // cut short
    for (int i = 1; i <= more; ++i) {
      if ((byte(at + i) & 0xc0) != 0x80) return false;
      point = point << 6 | (byte(at + i) & 0x3f);
    }
    // Refuses overlong forms, values beyond Unicode and surrogates: C0 80 decodes to 0, below its
    // least of 0x80.
    if (point < least || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) return false;
    at += static_cast<size_t>(more) + 1;
  }
  return true;
}

// Checks nothing, so text should have passed is_valid_utf8; a sequence cut short yields a point
// from the bytes there are. E2 82 AC gives 2, then 0x82, then 0x20AC, six bits at a time.
std::u32string utf8_code_points(const std::string& text) {
  std::u32string points;
  for (size_t at = 0; at < text.size();) {
    const unsigned lead = static_cast<unsigned char>(text[at]);
    const int more = lead < 0x80 ? 0 : (lead & 0xe0) == 0xc0 ? 1 : (lead & 0xf0) == 0xe0 ? 2 : 3;
    char32_t point = more == 0 ? lead : more == 1 ? (lead & 0x1f) : more == 2 ? (lead & 0x0f) : (lead & 0x07);
    for (int i = 1; i <= more && at + i < text.size(); ++i) point = point << 6 | (text[at + i] & 0x3f);
    points.push_back(point);
    at += static_cast<size_t>(more) + 1;
  }
  return points;
}

std::string font_path() {
  const char* chosen = std::getenv("ZORV_FONT");
  // An empty variable counts as unset. The face is loaded once, so a later change does not reach
  // it.
  return chosen && *chosen ? chosen : ZORV_FONT_FILE;
}

bool font_available() { return thread_font().font.face() != nullptr; }

std::vector<unsigned> font_glyph_indices(const std::u32string& text) {
  std::vector<unsigned> indices;
  LockedFont locked = thread_font();
  FT_Face face = locked.font.face();
  if (!face) return indices;
  // FreeType answers 0 for a character the font lacks, so the result keeps one index per code
  // point.
  for (char32_t point : text) indices.push_back(FT_Get_Char_Index(face, point));
  return indices;
}

int font_line_height(int size) {
  LockedFont locked = thread_font();
  FT_Face face = locked.font.at_size(size);
  if (!face) return size;
  // FreeType measures in 64ths of a pixel, and the descender is negative below the baseline, so
  // subtracting it adds its depth. Adding 63 rounds up: 1160 units, 18.125 pixels, give 19.
  return static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender + 63) / 64);
}

int font_text_width(const std::u32string& text, int size) {
  LockedFont locked = thread_font();
  FT_Face face = locked.font.at_size(size);
  if (!face) return 0;
  long width = 0;
  for (char32_t point : text)
    if (!FT_Load_Char(face, point, FT_LOAD_DEFAULT)) width += face->glyph->advance.x;
  // Rounded up once for the whole text, so that fractions do not add up glyph by glyph.
  return static_cast<int>((width + 63) / 64);
}

void draw_font_text(Picture& picture, const std::u32string& text, int left, int top, int size, uint32_t rgb) {
  LockedFont locked = thread_font();
  FT_Face face = locked.font.at_size(size);
  if (!face) return;
  const int baseline = top + static_cast<int>(face->size->metrics.ascender / 64);
  // The pen stays in 64ths of a pixel and is cut to whole pixels only where a glyph is placed.
  long pen = static_cast<long>(left) * 64;
  for (char32_t point : text) {
    if (FT_Load_Char(face, point, FT_LOAD_RENDER)) continue;
    const FT_GlyphSlot glyph = face->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    // bitmap_top counts upwards from the baseline while picture rows count downwards, hence the
    // subtraction.
    const int x0 = static_cast<int>(pen / 64) + glyph->bitmap_left, y0 = baseline - glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row)
      for (unsigned col = 0; col < bitmap.width; ++col)
        blend(picture, x0 + static_cast<int>(col), y0 + static_cast<int>(row), rgb,
              bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col]);
    pen += glyph->advance.x;
  }
}

}  // namespace zorv
