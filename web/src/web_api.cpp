// What the page's worker calls: make a map with its settings, hand out its
// file and its previews as RGBA pictures, and export a map's file for editors
// and servers. Every result lives in wasm memory until the next call that
// replaces it (or the next map); the worker copies what it needs out of the heap.
#include <emscripten/emscripten.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "export/export.h"
#include "picture/picture.h"
#include "survey/file_survey.h"
#include "vxl/vxl.h"
#include "zorv/generator.hpp"
#include "zorv/settings.hpp"
#include "zorv/zorv.h"

namespace zorv {
namespace {

enum View : int { TOP_VIEW = 0, ISO_VIEW = 1, HEIGHT_VIEW = 2 };

// What the worker is told, independent of the platform's errno numbers.
enum WebStatus : int { WEB_OK = 0, WEB_OUT_OF_MEMORY = 1, WEB_NO_MAP = 2, WEB_FAILED = 3, WEB_BAD_SETTINGS = 4 };

int web_status(int error) {
  if (error == 0) return WEB_OK;
  if (error == ENOMEM) return WEB_OUT_OF_MEMORY;
  if (error == EINVAL) return WEB_NO_MAP;
  return WEB_FAILED;
}

// The settings as the worker passes them: fort_side a ZORV_FORT_* value,
// no_fort 0 or 1, start regions as flags, as in zorv_settings.
zorv_settings c_settings(unsigned flags, int fort_side, double relief, double trees, int no_fort) {
  zorv_settings settings;
  zorv_default_settings(&settings);
  settings.flags = flags;
  settings.fort_side = fort_side;
  settings.relief = relief;
  settings.trees = trees;
  settings.no_fort = no_fort;
  return settings;
}

// The same as library options, for the exports that name the settings; false
// for a side that is none.
bool options_of(int fort_side, double relief, double trees, int no_fort, Options& options) {
  constexpr FortSide SIDES[] = {FortSide::east, FortSide::west, FortSide::north, FortSide::south};
  static_assert(ZORV_FORT_EAST == 0 && ZORV_FORT_WEST == 1 && ZORV_FORT_NORTH == 2 && ZORV_FORT_SOUTH == 3);
  if (fort_side < 0 || fort_side > 3) return false;
  options.fort_side = SIDES[fort_side];
  options.relief = relief;
  options.trees = trees;
  options.no_fort = no_fort != 0;
  return true;
}

struct CurrentMap {
  unsigned char* vxl = nullptr;
  size_t vxl_size = 0;
  bool decoded = false;
  VxlMap voxels;  // the file read back, for the previews
};

struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

CurrentMap current;
RgbaPicture picture;
double numbers[4];  // web_key_numbers' answer

// What the worker hands in for an export (a map's file, a map's name) and
// what the export made; each kept until the next call that replaces it, or
// the next map, which wants the room.
std::vector<unsigned char> input;
std::vector<uint8_t> exported;

template <typename T>
void release(std::vector<T>& bytes) {
  std::vector<T>().swap(bytes);
}

void forget_map() {
  zorv_free(current.vxl);
  current = CurrentMap{};
  picture = RgbaPicture{};
  release(input);
  release(exported);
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

// flags as for zorv_generate_vxl, the settings as in zorv_settings. Returns a
// WebStatus: WEB_BAD_SETTINGS for settings out of range (the page checks them
// before it asks).
EMSCRIPTEN_KEEPALIVE int web_generate(int32_t seed, unsigned flags, int fort_side, double relief, double trees,
                                      int no_fort) {
  forget_map();
  const zorv_settings settings = c_settings(flags, fort_side, relief, trees, no_fort);
  if (zorv_check_settings(&settings, nullptr, 0) != 0) return WEB_BAD_SETTINGS;
  return web_status(zorv_generate_vxl_with(seed, &settings, &current.vxl, &current.vxl_size));
}

EMSCRIPTEN_KEEPALIVE const unsigned char* web_vxl_data() { return current.vxl; }
EMSCRIPTEN_KEEPALIVE size_t web_vxl_size() { return current.vxl_size; }

// Draws one preview (0 top view, 1 iso view, 2 height view without its legend: the page draws that) of the current map into the
// picture below. Returns a WebStatus: WEB_NO_MAP when there is no map or
// its file does not read back.
EMSCRIPTEN_KEEPALIVE int web_render(int view) {
  if (!current.vxl) return WEB_NO_MAP;
  try {
    if (const int error = decode_current_map()) return web_status(error);
    keep_as_rgba(view == ISO_VIEW      ? render_iso_view(current.voxels)
                 : view == HEIGHT_VIEW ? render_height_view(current.voxels)
                                       : render_top_view(current.voxels));
  } catch (const std::bad_alloc&) {
    return WEB_OUT_OF_MEMORY;
  }
  return WEB_OK;
}

// The key numbers of the current map's surface, as zorvtool survey FILE
// gives them, into web_numbers()[0..3]: highest solid voxel, water share,
// mean top height in the blue and in the green start region. Returns a WebStatus.
EMSCRIPTEN_KEEPALIVE int web_key_numbers() {
  if (!current.vxl) return WEB_NO_MAP;
  if (const int error = decode_current_map()) return web_status(error);
  const FileSurveyRow row = surface_figures(current.voxels);
  numbers[0] = row.surface_max;
  numbers[1] = row.water_share;
  numbers[2] = row.blue_surface_mean;
  numbers[3] = row.green_surface_mean;
  return WEB_OK;
}

EMSCRIPTEN_KEEPALIVE const double* web_numbers() { return numbers; }

// 0xRRGGBB of the height view at a height, for the page's legend.
EMSCRIPTEN_KEEPALIVE unsigned web_height_tint(int height) { return height_tint(height); }

EMSCRIPTEN_KEEPALIVE const uint8_t* web_picture_data() { return picture.rgba.data(); }
EMSCRIPTEN_KEEPALIVE int web_picture_width() { return picture.width; }
EMSCRIPTEN_KEEPALIVE int web_picture_height() { return picture.height; }

// The exports work on a map's file handed in through web_input rather than on
// the map made last, so a download never depends on what the module holds
// by then; and they read the file as zorvtool export reads it, so both give
// the same bytes. Each returns a WebStatus and leaves its bytes for
// web_export_data and web_export_size.

// Room for size bytes of input, or null when there is no memory for them.
EMSCRIPTEN_KEEPALIVE unsigned char* web_input(size_t size) {
  try {
    input.assign(size, 0);
  } catch (const std::bad_alloc&) {
    release(input);
    return nullptr;
  }
  return input.data();
}

// The input holds a .vxl file: the .vox of its map (every solid voxel).
EMSCRIPTEN_KEEPALIVE int web_export_vox() {
  release(exported);
  try {
    VxlMap map;
    VxlFault fault;
    const bool read = vxl_decode(input.data(), input.size(), VXL_DEFAULT_SIZE, VXL_DEFAULT_SIZE, map, fault);
    release(input);
    if (!read) return WEB_NO_MAP;
    exported = export_vox(map, false).bytes;
  } catch (const std::bad_alloc&) {
    return WEB_OUT_OF_MEMORY;
  }
  return WEB_OK;
}

// The input holds the map's name (UTF-8): the server's metadata file for the
// map made from seed with the settings (as for web_generate), which its
// description names and its start regions follow.
EMSCRIPTEN_KEEPALIVE int web_export_server_txt(int32_t seed, int fort_side, double relief, double trees,
                                               int no_fort) {
  release(exported);
  Options options;
  if (!options_of(fort_side, relief, trees, no_fort, options) || check_options(options)) return WEB_BAD_SETTINGS;
  try {
    exported = server_txt(std::string(input.begin(), input.end()), seed, options);
  } catch (const std::bad_alloc&) {
    return WEB_OUT_OF_MEMORY;
  }
  return WEB_OK;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* web_export_data() { return exported.data(); }
EMSCRIPTEN_KEEPALIVE size_t web_export_size() { return exported.size(); }

}  // extern "C"
}  // namespace zorv
