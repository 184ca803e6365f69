// A VXL map read back from a file, independent of the generator's arrays: per
// column a 64-bit mask of its solid voxels and the colours the file stores.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zorv {

constexpr int VXL_HEIGHT = 64;
constexpr int VXL_DEFAULT_SIZE = 512;

// Voxels z from..to-1 of a column mask (z as in the file: 0 is the top layer).
constexpr uint64_t vxl_bits(int from, int to) {
  if (from >= to) return 0;
  const uint64_t below_to = to >= 64 ? ~0ull : (1ull << to) - 1;
  return below_to & ~((1ull << from) - 1);
}

struct VxlMap {
  int size_x = VXL_DEFAULT_SIZE;
  int size_y = VXL_DEFAULT_SIZE;
  // One entry per column in file order, column k = y * size_x + x; bit z is
  // the voxel of file z (0 = top layer, 63 = bottom layer).
  std::vector<uint64_t> solid;
  std::vector<uint64_t> coloured;  // the voxels whose colour the file stores
  // Colours of column k: colours[colour_start[k]] up to colour_start[k + 1],
  // in ascending z, as they follow one another in the file.
  std::vector<uint32_t> colour_start;
  std::vector<uint32_t> colours;
  uint64_t spans = 0;

  int columns() const { return size_x * size_y; }
  int column_index(int x, int y) const { return y * size_x + x; }
  bool has_colour(int column, int z) const { return (coloured[column] >> z) & 1; }
  // Only for a voxel that has_colour.
  uint32_t colour_at(int column, int z) const {
    return colours[colour_start[column] + std::popcount(coloured[column] & vxl_bits(0, z))];
  }
};

// A structural fault: the byte it was found at, the column being read (-1, -1
// when the fault is about the file as a whole) and what is wrong.
struct VxlFault {
  uint64_t offset = 0;
  int x = -1;
  int y = -1;
  std::string what;
};

// "offset N, column (x, y): what"
std::string vxl_fault_text(const VxlFault& fault);

// The largest file a well-formed map of this size can be: the air starts of a
// column's spans only move down, so a column holds at most 65 spans and 64
// colours. Anything bigger is refused before it is read.
uint64_t vxl_max_file_size(int size_x, int size_y);

// Decodes a whole file. On a fault returns false, fills fault and leaves map
// in an unspecified state.
bool vxl_decode(const uint8_t* data, size_t size, int size_x, int size_y, VxlMap& map, VxlFault& fault);

struct VxlEncodeOptions {
  // A column solid up to the top layer whose top voxel stores no colour starts
  // with a span whose top colour list is empty at S = 0 (E = 255, the one-byte
  // form of S - 1). The format allows it, but a widely used reader takes it for
  // 256 colours. New writers give that voxel a colour instead (the rule of
  // vxl_filled_colour), a one-colour list every reader reads right.
  bool colour_solid_tops = false;
};

// Encodes the map as the generator's writer would, treating the voxels with a
// stored colour as the exposed ones; with the default options gives back the
// bytes of any file the generator wrote.
std::vector<uint8_t> vxl_encode(const VxlMap& map, const VxlEncodeOptions& options = {});

// The colour a voxel shows: its stored colour, else (a hidden voxel) the
// nearest stored colour above it in the column, else the nearest below, else
// VXL_NO_COLOUR_GREY.
constexpr uint32_t VXL_NO_COLOUR_GREY = 0x80808080u;
uint32_t vxl_filled_colour(const VxlMap& map, int column, int z);

// The solid voxels of a column with a face neighbour of air inside the map, as
// the generator marks the voxels whose colour it stores: neighbours outside the
// map (beyond the sides, above the top layer, below the bottom) count as solid.
uint64_t vxl_exposed_voxels(const VxlMap& map, int x, int y);

// The height above the bottom layer of the column's top solid voxel (0 for
// the bottom layer, 63 for the top one), or -1 for a column with no solid
// voxel: the one meaning every picture, export and survey starts from.
int vxl_column_height(const VxlMap& map, int x, int y);

// An empty map (all air, no colours) of the given size, for building maps in code.
VxlMap vxl_empty_map(int size_x, int size_y);
// Replaces one column: solid voxels, and the colours of the coloured ones in ascending z.
void vxl_set_column(VxlMap& map, int x, int y, uint64_t solid, uint64_t coloured, const std::vector<uint32_t>& colours);

// Reads a file for decoding. A file larger than max_size is refused from its
// size alone (or after max_size + 1 bytes when its size cannot be known
// beforehand, as for a pipe). On failure returns false with a message; too_large
// tells a refused size from a file that could not be read.
bool vxl_read_file(const std::string& path, uint64_t max_size, std::vector<uint8_t>& bytes, std::string& error,
                   bool& too_large);
// The same for a file that is open already, such as standard input; fd stays open.
bool vxl_read_open_file(int fd, uint64_t max_size, std::vector<uint8_t>& bytes, std::string& error, bool& too_large);

}  // namespace zorv
