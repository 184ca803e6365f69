// What the page's worker calls: make a map with its settings, hand out its
// file and its previews as RGBA pictures, and export a map's file for editors
// and servers. Every result lives in wasm memory until the next call that
// replaces it (or the next map); the worker copies what it needs out of the heap.
#include <emscripten/emscripten.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "export/export.h"
#include "generator/c_settings.h"
#include "picture/picture.h"
#include "survey/file_survey.h"
#include "vxl/vxl.h"
#include "zorv/generator.hpp"
#include "zorv/layout.hpp"
#include "zorv/map.hpp"
#include "zorv/mesh.hpp"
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
zorv_settings c_settings(unsigned flags, int fort_side, double relief, double trees, int no_fort, int sea) {
  zorv_settings settings;
  zorv_default_settings(&settings);
  settings.flags = flags;
  settings.fort_side = fort_side;
  settings.relief = relief;
  settings.trees = trees;
  settings.no_fort = no_fort;
  settings.sea = sea;
  return settings;
}

// The same as library options, for the exports that name the settings; false
// for a side that is none.
bool options_of(int fort_side, double relief, double trees, int no_fort, int sea, Options& options) {
  const char* problem = nullptr;
  return options_of_c_settings(c_settings(0, fort_side, relief, trees, no_fort, sea), options, problem);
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

// A region's mesh as the 3D view draws it: positions as 16-bit integers, the
// normal and the corner's occlusion as four signed bytes, colours as RGBA.
struct ViewMesh {
  std::vector<uint16_t> positions;
  std::vector<int8_t> normal_occlusion;
  std::vector<uint8_t> colours;
  std::vector<uint32_t> indices;
};

CurrentMap current;
RgbaPicture picture;
// The current map as the mesher reads it, made when the 3D view first asks.
std::unique_ptr<Map> current_voxels;
ViewMesh view_mesh;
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
  current_voxels.reset();
  view_mesh = ViewMesh{};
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

void keep_for_view(const Mesh& mesh) {
  view_mesh.positions.assign(mesh.positions.begin(), mesh.positions.end());  // whole numbers up to 512
  view_mesh.normal_occlusion.resize(mesh.vertex_count() * 4);
  for (size_t v = 0; v < mesh.vertex_count(); ++v) {
    for (int axis = 0; axis < 3; ++axis) view_mesh.normal_occlusion[4 * v + axis] = int8_t(mesh.normals[3 * v + axis]);
    view_mesh.normal_occlusion[4 * v + 3] = int8_t(mesh.occlusion.empty() ? 0 : mesh.occlusion[v]);
  }
  view_mesh.colours = mesh.colours;
  view_mesh.indices = mesh.indices;
}

// The places of a map made for a fort side, turned as the map is: the blue
// and green start regions and the fort's wall, each x0, x1, y0, y1 (inclusive).
int places[12];

}  // namespace

extern "C" {

// flags as for zorv_generate_vxl, the settings as in zorv_settings. Returns a
// WebStatus: WEB_BAD_SETTINGS for settings out of range (the page checks them
// before it asks).
EMSCRIPTEN_KEEPALIVE int web_generate(int32_t seed, unsigned flags, int fort_side, double relief, double trees,
                                      int no_fort, int sea) {
  forget_map();
  const zorv_settings settings = c_settings(flags, fort_side, relief, trees, no_fort, sea);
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
                                               int no_fort, int sea) {
  release(exported);
  Options options;
  if (!options_of(fort_side, relief, trees, no_fort, sea, options) || check_options(options)) return WEB_BAD_SETTINGS;
  try {
    exported = server_txt(std::string(input.begin(), input.end()), seed, options);
  } catch (const std::bad_alloc&) {
    return WEB_OUT_OF_MEMORY;
  }
  return WEB_OK;
}

// The 3D view's mesh of columns x0 <= x < x1, y0 <= y < y1 of the current
// map, with corner occlusion when asked: the library's mesher on the map read
// back from its file. Returns a WebStatus.
EMSCRIPTEN_KEEPALIVE int web_mesh(int x0, int y0, int x1, int y1, int ambient_occlusion) {
  if (!current.vxl) return WEB_NO_MAP;
  try {
    if (const int error = decode_current_map()) return web_status(error);
    if (!current_voxels) current_voxels = std::make_unique<Map>(map_of_vxl(current.voxels));
    MeshOptions options;
    options.region = {x0, y0, x1, y1};
    options.ambient_occlusion = ambient_occlusion != 0;
    keep_for_view(mesh_map(*current_voxels, options));
  } catch (const std::bad_alloc&) {
    view_mesh = ViewMesh{};
    return WEB_OUT_OF_MEMORY;
  }
  return WEB_OK;
}

// After the view's last region: the map's voxels and the last mesh go, which
// leaves their room to the exports.
EMSCRIPTEN_KEEPALIVE void web_mesh_release() {
  current_voxels.reset();
  view_mesh = ViewMesh{};
}

EMSCRIPTEN_KEEPALIVE const uint16_t* web_mesh_positions() { return view_mesh.positions.data(); }
EMSCRIPTEN_KEEPALIVE const int8_t* web_mesh_normals() { return view_mesh.normal_occlusion.data(); }
EMSCRIPTEN_KEEPALIVE const uint8_t* web_mesh_colours() { return view_mesh.colours.data(); }
EMSCRIPTEN_KEEPALIVE const uint32_t* web_mesh_indices() { return view_mesh.indices.data(); }
EMSCRIPTEN_KEEPALIVE size_t web_mesh_vertex_count() { return view_mesh.positions.size() / 3; }
EMSCRIPTEN_KEEPALIVE size_t web_mesh_index_count() { return view_mesh.indices.size(); }

// The current map's solid voxels, one 64-bit mask per column (y * 512 + x),
// bit z the voxel z counted from the top layer; null without a map.
EMSCRIPTEN_KEEPALIVE const uint64_t* web_solid_masks() {
  if (!current.vxl || decode_current_map() != 0) return nullptr;
  return current.voxels.solid.data();
}

// The start regions and the fort's wall for a fort side (ZORV_FORT_*), as places[].
EMSCRIPTEN_KEEPALIVE const int* web_places(int fort_side) {
  constexpr FortSide SIDES[] = {FortSide::east, FortSide::west, FortSide::north, FortSide::south};
  const FortSide side = SIDES[fort_side >= 0 && fort_side <= 3 ? fort_side : 0];
  const Rect rects[3] = {turn_rect(START_REGIONS[0].area, side), turn_rect(START_REGIONS[1].area, side),
                         turn_rect(FORT_CURTAIN, side)};
  for (int i = 0; i < 3; ++i) {
    places[4 * i] = rects[i].x0, places[4 * i + 1] = rects[i].x1;
    places[4 * i + 2] = rects[i].y0, places[4 * i + 3] = rects[i].y1;
  }
  return places;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* web_export_data() { return exported.data(); }
EMSCRIPTEN_KEEPALIVE size_t web_export_size() { return exported.size(); }

}  // extern "C"
}  // namespace zorv
