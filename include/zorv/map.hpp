// One generated map as a value: 512 x 512 columns of 64 voxels, each solid or
// air with a colour. z = 0 is the bottom of the world; the VXL file counts the
// other way, which only the encoder needs to know.
#pragma once

#include <cstdint>
#include <memory>

namespace zorv {

inline constexpr int MAP_SIZE_X = 512;
inline constexpr int MAP_SIZE_Y = 512;
inline constexpr int MAP_HEIGHT = 64;
inline constexpr int MAP_COLUMNS = MAP_SIZE_X * MAP_SIZE_Y;
inline constexpr int MAP_CELLS = MAP_COLUMNS * MAP_HEIGHT;

// Cell index shared by both voxel arrays: columns follow each other with y
// fastest, and the 64 cells of a column are adjacent, bottom first.
constexpr int map_index(int x, int y, int z) { return x * 32768 + y * 64 + z; }

class Map {
 public:
  // Every voxel air with colour 0. Throws std::bad_alloc when the 80 MiB
  // cannot be had.
  Map();
  ~Map();
  Map(const Map& other);
  Map& operator=(const Map& other);
  // A moved-from map holds no voxels: it may only be assigned to or destroyed.
  Map(Map&& other) noexcept;
  Map& operator=(Map&& other) noexcept;

  bool solid(int x, int y, int z) const { return solid_[map_index(x, y, z)] != 0; }
  // 0xXXRRGGBB: red, green and blue in the low three bytes; the high byte is
  // the file's fourth colour byte (not an opacity), 0x80 in every colour the
  // generator stores.
  std::uint32_t colour(int x, int y, int z) const { return colour_[map_index(x, y, z)]; }

  // Sets voxels z0..z1 (inclusive) of column (x, y) to colour, a word as
  // colour() returns (0x80RRGGBB for the file's bytes blue, green, red, 0x80);
  // colour 0 clears them to air. Coordinates outside the map are ignored or clipped.
  void fill_column(std::int32_t x, std::int32_t y, std::int32_t z0, std::int32_t z1, std::uint32_t colour);

  // Back to every voxel air with colour 0.
  void clear();

  // The raw cells, indexed by map_index: 1 solid, 0 air; and the colours.
  std::uint8_t* solid_map() { return solid_.get(); }
  const std::uint8_t* solid_map() const { return solid_.get(); }
  std::uint32_t* color_map() { return colour_.get(); }
  const std::uint32_t* color_map() const { return colour_.get(); }

 private:
  template <typename Cell>
  struct Release {
    void operator()(Cell* cells) const;
  };
  std::unique_ptr<std::uint8_t[], Release<std::uint8_t>> solid_;
  std::unique_ptr<std::uint32_t[], Release<std::uint32_t>> colour_;
};

}  // namespace zorv
