// One map as a value: 512 x 512 columns of 64 voxels, each solid or air with
// a colour. z = 0 is the bottom of the world; the VXL file counts the other
// way, which only the encoder needs to know.
//
// A column is kept as the mask of its solid voxels, one colour for all its
// voxels and a second colour over a mask of them (a tree trunk, a wall); only
// a column of three colours or more (a decoded file's, a fort's floors) holds
// its 64 colours in a side table. A generated map is about 8 MiB.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zorv {

inline constexpr int MAP_SIZE_X = 512;
inline constexpr int MAP_SIZE_Y = 512;
inline constexpr int MAP_HEIGHT = 64;
inline constexpr int MAP_COLUMNS = MAP_SIZE_X * MAP_SIZE_Y;
inline constexpr int MAP_CELLS = MAP_COLUMNS * MAP_HEIGHT;

namespace detail {

// The storage of a map's large arrays (see map/large_blocks.cpp).
void* allocate_large(std::size_t bytes);
void free_large(void* block, std::size_t bytes) noexcept;

template <typename T>
struct LargeBlocks {
  using value_type = T;
  LargeBlocks() = default;
  template <typename U>
  LargeBlocks(const LargeBlocks<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(allocate_large(n * sizeof(T))); }
  void deallocate(T* block, std::size_t n) noexcept { free_large(block, n * sizeof(T)); }
  friend bool operator==(const LargeBlocks&, const LargeBlocks&) { return true; }
};

}  // namespace detail

class Map {
 public:
  // Every voxel air with colour 0. Throws std::bad_alloc. Copies are deep; a
  // moved-from map holds no voxels: it may only be assigned to, cleared,
  // made anew by generate_into, or destroyed.
  Map();

  // The calls below take x from 0 to 511, y from 0 to 511 and z from 0 to 63,
  // unchecked; only fill_column takes any coordinates.
  bool solid(int x, int y, int z) const { return (column(x, y).solid >> z) & 1; }
  // 0xXXRRGGBB: red, green and blue in the low three bytes; the high byte is
  // the file's fourth colour byte (not an opacity), 0x80 in every colour the
  // generator stores.
  std::uint32_t colour(int x, int y, int z) const {
    const Column& c = column(x, y);
    if (!((c.second >> z) & 1)) return c.colour;
    return c.second != DETAILED ? c.second_colour : details_[c.second_colour][z];
  }

  // Bit z set where voxel z of column (x, y) is solid.
  std::uint64_t solid_column(int x, int y) const { return column(x, y).solid; }
  // The highest solid z of the column, or -1 for a column of air.
  int top_solid(int x, int y) const;
  // The colour of all 64 voxels of the column when they share one.
  std::optional<std::uint32_t> single_colour(int x, int y) const {
    const Column& c = column(x, y);
    if (!c.second) return c.colour;
    return c.second == DETAILED ? detailed_single_colour(c) : std::nullopt;
  }

  // Sets voxels z0..z1 (inclusive) of column (x, y) to colour, a word as
  // colour() returns (0x80RRGGBB for the file's bytes blue, green, red, 0x80);
  // colour 0 clears them to air. Coordinates outside the map are ignored or clipped. May grow
  // the side table (std::bad_alloc), so it is for one thread at a time.
  void fill_column(std::int32_t x, std::int32_t y, std::int32_t z0, std::int32_t z1, std::uint32_t colour);

  // Whole-column writes that leave the side table alone: several threads may
  // make them at once on distinct columns. Sets which voxels are solid,
  // keeping their colours.
  void set_solid_column(int x, int y, std::uint64_t solid) { column(x, y).solid = solid; }
  // Gives all 64 voxels of the column one colour, keeping which are solid
  // (a side-table entry it drops stays allocated until clear()).
  void paint_column(int x, int y, std::uint32_t colour) { column(x, y) = {column(x, y).solid, 0, colour, 0}; }
  // Exchanges two whole columns.
  void swap_columns(int x0, int y0, int x1, int y1);

  // Same voxels: the same solid ones, and every voxel the same colour.
  bool operator==(const Map& other) const;

  // Back to every voxel air with colour 0. A moved-from map gets its columns
  // again, which may throw std::bad_alloc.
  void clear();

 private:
  // A column of two colours never has all 64 voxels in its second mask, so
  // that mask marks a column whose colours are in details_, at entry
  // second_colour.
  static constexpr std::uint64_t DETAILED = ~std::uint64_t{0};
  struct Column {
    std::uint64_t solid;
    std::uint64_t second;         // the voxels of the second colour
    std::uint32_t colour;         // of every other voxel
    std::uint32_t second_colour;  // never equal to colour
  };
  using ColumnColours = std::array<std::uint32_t, MAP_HEIGHT>;

  // Columns are kept in tiles of 8 x 8, x fastest within a tile and from
  // tile to tile: the terrain's steps walk y fastest and the encoder x
  // fastest, and both then find the columns they read next close by.
  static constexpr unsigned TILE = 8;
  static int column_index(int x, int y) {
    const unsigned ux = static_cast<unsigned>(x), uy = static_cast<unsigned>(y);
    const unsigned tile = (uy / TILE) * (MAP_SIZE_X / TILE) + ux / TILE;
    return static_cast<int>(tile * TILE * TILE + (uy % TILE) * TILE + ux % TILE);
  }
  const Column& column(int x, int y) const { return columns_[column_index(x, y)]; }
  Column& column(int x, int y) { return columns_[column_index(x, y)]; }
  void set_colours(Column& c, std::uint64_t voxels, std::uint32_t colour);
  void make_detailed(Column& c);
  std::optional<std::uint32_t> detailed_single_colour(const Column& c) const;

  std::vector<Column, detail::LargeBlocks<Column>> columns_;
  std::vector<ColumnColours, detail::LargeBlocks<ColumnColours>> details_;
};

}  // namespace zorv
