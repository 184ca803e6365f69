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

// What the worker is told, independent of the platform's errno numbers.
enum WebStatus : int { WEB_OK = 0, WEB_OUT_OF_MEMORY = 1, WEB_NO_MAP = 2, WEB_FAILED = 3 };

int web_status(int error) {
  if (error == 0) return WEB_OK;
  if (error == ENOMEM) return WEB_OUT_OF_MEMORY;
  if (error == EINVAL) return WEB_NO_MAP;
  return WEB_FAILED;
}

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

// flags as for zorv_generate_vxl. Returns a WebStatus.
EMSCRIPTEN_KEEPALIVE int web_generate(int32_t seed, unsigned flags) {
  forget_map();
  return web_status(zorv_generate_vxl(seed, flags, &current.vxl, &current.vxl_size));
}

EMSCRIPTEN_KEEPALIVE const unsigned char* web_vxl_data() { return current.vxl; }
EMSCRIPTEN_KEEPALIVE size_t web_vxl_size() { return current.vxl_size; }

// Draws one preview (0 top view, 1 iso view) of the current map into the
// picture below. Returns a WebStatus: WEB_NO_MAP when there is no map or
// its file does not read back.
EMSCRIPTEN_KEEPALIVE int web_render(int view) {
  if (!current.vxl) return WEB_NO_MAP;
  try {
    if (const int error = decode_current_map()) return web_status(error);
    keep_as_rgba(view == ISO_VIEW ? render_iso_view(current.voxels) : render_top_view(current.voxels));
  } catch (const std::bad_alloc&) {
    return WEB_OUT_OF_MEMORY;
  }
  return WEB_OK;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* web_picture_data() { return picture.rgba.data(); }
EMSCRIPTEN_KEEPALIVE int web_picture_width() { return picture.width; }
EMSCRIPTEN_KEEPALIVE int web_picture_height() { return picture.height; }

// The exports of the map (.vox, the server's .txt) belong here: each one a
// function that makes its bytes from the current map and hands them out like
// web_vxl_data and web_vxl_size; the worker lists them in its EXPORTS table.

}  // extern "C"
}  // namespace zorv
