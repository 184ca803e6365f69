#include "zorv/map.hpp"

#include <algorithm>
#include <bit>
#include <utility>

namespace zorv {

namespace {

// Voxels z0..z1 of a column mask.
std::uint64_t bits(int z0, int z1) {
  const std::uint64_t up_to_z1 = z1 >= MAP_HEIGHT - 1 ? ~std::uint64_t{0} : (std::uint64_t{1} << (z1 + 1)) - 1;
  return up_to_z1 & ~((std::uint64_t{1} << z0) - 1);
}

// A generated map's fort leaves about 8,200 columns of three colours or more;
// room for them from the start spares the side table copies of itself into
// ever larger blocks (pages of room that no column uses are never touched).
constexpr std::size_t EXPECTED_DETAILED_COLUMNS = 9216;

}  // namespace

Map::Map() : columns_(MAP_COLUMNS, Column{0, 0, 0, 0}) { details_.reserve(EXPECTED_DETAILED_COLUMNS); }

int Map::top_solid(int x, int y) const {
  const std::uint64_t solid = solid_column(x, y);
  return solid ? MAP_HEIGHT - 1 - std::countl_zero(solid) : -1;
}

std::optional<std::uint32_t> Map::detailed_single_colour(const Column& c) const {
  const ColumnColours& colours = details_[c.second_colour];
  if (std::all_of(colours.begin(), colours.end(), [&](std::uint32_t v) { return v == colours[0]; }))
    return colours[0];
  return std::nullopt;
}

bool Map::operator==(const Map& other) const {
  for (int y = 0; y < MAP_SIZE_Y; ++y)
    for (int x = 0; x < MAP_SIZE_X; ++x) {
      const Column& a = column(x, y);
      const Column& b = other.column(x, y);
      if (a.solid != b.solid) return false;
      if (!a.second && !b.second) {
        if (a.colour != b.colour) return false;
        continue;
      }
      for (int z = 0; z < MAP_HEIGHT; ++z)
        if (colour(x, y, z) != other.colour(x, y, z)) return false;
    }
  return true;
}

void Map::swap_columns(int x0, int y0, int x1, int y1) { std::swap(column(x0, y0), column(x1, y1)); }

void Map::clear() {
  // A moved-from map has no columns: it gets them again, as a new map has.
  if (columns_.size() != MAP_COLUMNS) {
    columns_.assign(MAP_COLUMNS, Column{0, 0, 0, 0});
    details_.reserve(EXPECTED_DETAILED_COLUMNS);
  } else {
    std::fill(columns_.begin(), columns_.end(), Column{0, 0, 0, 0});
  }
  details_.clear();
}

void Map::make_detailed(Column& c) {
  ColumnColours& colours = details_.emplace_back();
  for (int z = 0; z < MAP_HEIGHT; ++z) colours[z] = (c.second >> z) & 1 ? c.second_colour : c.colour;
  c.second = DETAILED;
  c.second_colour = static_cast<std::uint32_t>(details_.size() - 1);
}

// Gives the voxels of the mask the colour, keeping the column in the fewest
// colours that hold it (a third colour is the only way into details_).
void Map::set_colours(Column& c, std::uint64_t voxels, std::uint32_t colour) {
  if (c.second != DETAILED) {
    if (colour == c.colour) {
      c.second &= ~voxels;
      return;
    }
    const std::uint64_t others = ~c.second & ~voxels;  // the voxels left in the first colour
    if ((c.second & ~voxels) == 0 || colour == c.second_colour) {
      // The second colour is this one, or none of the old one is left.
      const std::uint64_t second = (colour == c.second_colour ? c.second : 0) | voxels;
      c = others ? Column{c.solid, second, c.colour, colour} : Column{c.solid, 0, colour, 0};
      return;
    }
    if (others == 0) {
      // None of the first colour is left: the old second one takes its place.
      c = {c.solid, voxels, c.second_colour, colour};
      return;
    }
    make_detailed(c);
  }
  ColumnColours& colours = details_[c.second_colour];
  for (int z = 0; z < MAP_HEIGHT; ++z)
    if ((voxels >> z) & 1) colours[z] = colour;
}

void Map::fill_column(std::int32_t x, std::int32_t y, std::int32_t z0, std::int32_t z1, std::uint32_t colour) {
  // A guard, not a feature: no caller of the generator leaves the map, but
  // nothing may ever be written outside it.
  if (x < 0 || x >= MAP_SIZE_X || y < 0 || y >= MAP_SIZE_Y) return;
  z0 = std::max(z0, 0);
  z1 = std::min(z1, MAP_HEIGHT - 1);
  if (z1 < z0) return;
  Column& c = column(x, y);
  const std::uint64_t filled = bits(z0, z1);
  c.solid = colour != 0 ? c.solid | filled : c.solid & ~filled;
  set_colours(c, filled, colour);
}

}  // namespace zorv
