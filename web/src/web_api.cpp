// What the page's worker calls: make a map, hand out its file and its
// previews as RGBA pictures. Every result lives in wasm memory until the next
// map is made; the worker copies what it needs out of the heap.
#include <emscripten/emscripten.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <vector>

#include "picture/picture.h"
#include "vxl/vxl.h"
#include "zorv/zorv.h"

namespace zorv {
namespace {

enum View : int { TOP_VIEW = 0, ISO_VIEW = 1 };

struct CurrentMap {
  unsigned char* vxl = nullptr;
  size_t vxl_size = 0;
  bool decoded = false;
  VxlMap voxels;  // the file read back, for the previews (and the exports)
};

struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

CurrentMap current;
RgbaPicture picture;

void forget_map() {
  zorv_free(current.vxl);
  current = CurrentMap{};
  picture = RgbaPicture{};
}

// The canvas wants four bytes a pixel; the renderers give three.
void keep_as_rgba(const Picture& rgb) {
  picture.width = rgb.width;
  picture.height = rgb.height;
  picture.rgba.resize(size_t(rgb.width) * size_t(rgb.height) * 4);
  const uint8_t* from = rgb.rgb.data();
  uint8_t* to = picture.rgba.data();
  for (size_t pixel = 0, count = size_t(rgb.width) * size_t(rgb.height); pixel < count; ++pixel) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
    to[3] = 255;
    from += 3;
    to += 4;
  }
}

// The previews are drawn from the file's bytes, as zorvtool render draws
// them, so they show exactly what the download holds.
int decode_current_map() {
  if (current.decoded) return 0;
  VxlFault fault;
  if (!vxl_decode(current.vxl, current.vxl_size, VXL_DEFAULT_SIZE, VXL_DEFAULT_SIZE, current.voxels, fault))
    return EINVAL;
  current.decoded = true;
  return 0;
}

}  // namespace

extern "C" {

// 0, or an errno value (ENOMEM when memory ran out).
EMSCRIPTEN_KEEPALIVE int web_generate(int32_t seed, unsigned flags) {
  forget_map();
  return zorv_generate_vxl(seed, flags, &current.vxl, &current.vxl_size);
}

EMSCRIPTEN_KEEPALIVE const unsigned char* web_vxl_data() { return current.vxl; }
EMSCRIPTEN_KEEPALIVE size_t web_vxl_size() { return current.vxl_size; }

// Draws one preview (0 top view, 1 iso view) of the current map into the
// picture below. 0, ENOMEM, or EINVAL when there is no map or it does not read back.
EMSCRIPTEN_KEEPALIVE int web_render(int view) {
  if (!current.vxl) return EINVAL;
  try {
    if (const int status = decode_current_map()) return status;
    keep_as_rgba(view == ISO_VIEW ? render_iso_view(current.voxels) : render_top_view(current.voxels));
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  return 0;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* web_picture_data() { return picture.rgba.data(); }
EMSCRIPTEN_KEEPALIVE int web_picture_width() { return picture.width; }
EMSCRIPTEN_KEEPALIVE int web_picture_height() { return picture.height; }

// The exports of the map (.vox, the server's .txt) belong here: each one a
// function that makes its bytes from the current map and hands them out like
// web_vxl_data and web_vxl_size; the worker lists them in its EXPORTS table.

}  // extern "C"
}  // namespace zorv
