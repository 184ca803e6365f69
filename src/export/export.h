// Maps for other programs: voxel editors (.vox), image editors (heightmap and
// colour map PNGs) and game servers (the metadata .txt), and the way back from
// the first two. Every format is built as bytes in memory; write_file_bytes
// puts them at the user's path in one safe step.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "vxl/vxl.h"
#include "zorv/generator.hpp"
#include "zorv/map.hpp"

namespace zorv {

// ---- files (write_bytes.cpp)

// Replaces the file at path with bytes: a temporary file beside it renamed
// over it once complete, so a failure leaves the old file (or none) behind.
std::error_code write_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Reads a whole input file of at most max_size bytes; false with a message.
bool read_input_file(const std::string& path, uint64_t max_size, std::vector<uint8_t>& bytes, std::string& error);

// ---- palette (palette.cpp)

struct ColourCount {
  uint32_t rgb;  // 0xRRGGBB
  uint64_t count;
};

struct PaletteFit {
  double mean_delta_e = 0;  // over every counted voxel, CIE76 (Euclidean CIELAB)
  double max_delta_e = 0;
};

struct QuantisedColours {
  std::vector<uint32_t> palette;  // 0xRRGGBB, at most the asked number
  std::vector<uint8_t> index;     // per input colour, its palette entry
  PaletteFit fit;
};

// Picks at most max_colours colours for the counted ones: a variance-splitting
// median cut in CIELAB weighted by the counts, refined by weighted k-means,
// then every colour goes to its nearest entry. Fewer distinct colours than
// max_colours are kept exactly. Deterministic: the same input, the same palette.
QuantisedColours quantise_colours(const std::vector<ColourCount>& colours, int max_colours);

// CIE76 colour difference between two 0xRRGGBB colours.
double delta_e(uint32_t rgb_a, uint32_t rgb_b);

// ---- MagicaVoxel .vox (vox.cpp)

constexpr int VOX_MODEL_SIDE = 256;

struct VoxExport {
  std::vector<uint8_t> bytes;
  PaletteFit fit;
  uint64_t voxels = 0;
};

// The map as four 256 x 256 x 64 models placed by a scene graph; .vox (x, y, z)
// is (map x, 511 - map y, height above the bottom). Every solid voxel, or with
// surface_only those with an air neighbour; hidden voxels take the colour of
// vxl_filled_colour. Needs a 512 x 512 map.
VoxExport export_vox(const VxlMap& map, bool surface_only);

// A world read from a .vox scene: the box that the models' boxes span, and per
// voxel its colour index (0 for none), x fastest, then y, then z.
struct VoxWorld {
  int size_x = 0, size_y = 0, size_z = 0;
  std::vector<uint8_t> voxels;
  std::array<uint32_t, 256> palette{};  // 0xRRGGBB of colour index i at [i]
  uint8_t at(int x, int y, int z) const { return voxels[(size_t(z) * size_y + y) * size_x + x]; }
};

// Reads a .vox file: its models placed by the scene graph (translations added
// along each path; rotations are refused), whose boxes must fill the box they
// span exactly once (a gap or an overlap is refused, naming its first voxel). A world bigger than 512 x 512 x 64 is
// refused before it is built. False with a message on anything malformed.
bool read_vox(const std::vector<uint8_t>& bytes, VoxWorld& world, std::string& error);

// ---- binary glTF (glb.cpp)

struct GlbOptions {
  bool merge = true;  // off: one quad per voxel face, as before greedy meshing
  // Corner occlusion baked into COLOR_0: a corner beside 0, 1, 2 or 3 solid
  // voxels keeps 100, 80, 65 or 50 % of its colour (as the page's 3D view shades).
  bool ambient_occlusion = false;
  int threads = 0;    // as for MeshOptions
  // A .glb states its length in 32 bits; a mesh that needs more is refused.
  uint64_t most_bytes = UINT32_MAX;
};

struct GlbExport {
  std::vector<uint8_t> bytes;  // empty when too_large
  uint64_t faces = 0;      // exposed voxel faces
  uint64_t triangles = 0;  // after merging
  bool too_large = false;  // the file would be more than GlbOptions::most_bytes
};

// The map's mesh (zorv/mesh.hpp) as a .glb: 16 x 16 chunks of 32 x 32 columns,
// each a node with positions, normals and COLOR_0; glTF (X, Y, Z) is map
// (x, z, y), one unit a voxel.
GlbExport export_glb(const Map& map, const GlbOptions& options = {});

// A decoded file as the library's map: hidden voxels take vxl_filled_colour.
// Needs a 512 x 512 map. Throws std::bad_alloc.
Map map_of_vxl(const VxlMap& vxl);

// ---- heightmap and colour map PNGs (heightmap.cpp)

// A column's height: its top solid voxel above the bottom layer, 0..63 (0 too
// for a column with no solid voxel). The 16-bit grey value is h * 65535 / 63 rounded.
uint16_t height_to_grey16(int height);
int grey16_to_height(uint16_t grey);  // round(v * 63 / 65535), exact inverse on the written values
int grey8_to_height(uint8_t grey);    // round(v * 63 / 255)

std::vector<uint8_t> heightmap_png(const VxlMap& map);
// Each column's top colour as 8-bit RGB (black for a column with no solid voxel).
std::vector<uint8_t> colour_map_png(const VxlMap& map);

// 512 x 512, 8- or 16-bit grey: per column (y * 512 + x) its height.
bool read_heightmap_png(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& heights, std::string& error);
// 512 x 512, 8-bit RGB: per column its colour 0xRRGGBB.
bool read_colour_map_png(const std::vector<uint8_t>& bytes, std::vector<uint32_t>& colours, std::string& error);

// ---- the servers' metadata file (server_txt.cpp)

// A Python string literal for any text: quotes, backslashes and control
// characters escaped, UTF-8 kept (bytes that are not UTF-8 become U+FFFD).
std::string python_string(const std::string& text);
// The map's name for the file at path: its file name without the extension.
std::string map_name_from_path(const std::string& path);
// With extensions, the file also carries the seed, the settings and the start
// regions for scripts, as extensions = {'zorv': {...}}: Python literals that
// ast.literal_eval reads (the seed None when it is not known).
std::vector<uint8_t> server_txt(const std::string& name, std::optional<int32_t> seed, const Options& settings = {},
                                bool extensions = false);

// ---- building maps (import.cpp)

// The colour of a voxel at a height in a map made without a colour map.
uint32_t height_gradient_colour(int height);

// Every column solid from the bottom up to its height, its voxels in the
// column's colour (0xRRGGBB) or, without colours, in height_gradient_colour.
VxlMap map_from_heights(const std::vector<uint8_t>& heights, const std::vector<uint32_t>* colours);

// Whether a world's columns are made solid from their lowest voxel down to the
// bottom layer: always, never, or when every voxel has an air neighbour (a
// surface-only export, whose ground is hollow).
enum class FillDown { never, always, when_surface };

// A 512 x 512 x 64 world as a map; false with a message naming the world's
// size otherwise. Voxels added by the fill take the colour of the lowest
// voxel of their column; filled_columns, when given, counts the columns it
// changed.
bool map_from_vox(const VoxWorld& world, VxlMap& map, std::string& error, FillDown fill = FillDown::never,
                  int* filled_columns = nullptr);

// The file's bytes of a map made by an import: colours stored for the exposed
// voxels and for a top voxel at the top layer (the form every reader reads).
std::vector<uint8_t> encode_imported_map(const VxlMap& map);

}  // namespace zorv
