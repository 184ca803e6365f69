#include "generator/turn_map.h"

#include <algorithm>
#include <cstdint>

#include "threads/worker_threads.h"

namespace zorv {

namespace {

constexpr int HALF = MAP_SIZE_X / 2;

// One column's voxels and colours, moved as a unit.
struct ColumnCells {
  uint8_t solid[MAP_HEIGHT];
  uint32_t colour[MAP_HEIGHT];
};

void read_column(const Map& map, Column c, ColumnCells& cells) {
  const int i = map_index(c.x, c.y, 0);
  std::copy_n(map.solid_map() + i, MAP_HEIGHT, cells.solid);
  std::copy_n(map.color_map() + i, MAP_HEIGHT, cells.colour);
}

void write_column(Map& map, Column c, const ColumnCells& cells) {
  const int i = map_index(c.x, c.y, 0);
  std::copy_n(cells.solid, MAP_HEIGHT, map.solid_map() + i);
  std::copy_n(cells.colour, MAP_HEIGHT, map.color_map() + i);
}

// Half a turn pairs the columns: swap each column of the low-x half with its partner.
void turn_half(Map& map) {
  for_each_index(HALF, [&](int x) {
    ColumnCells a, b;
    for (int y = 0; y < MAP_SIZE_Y; ++y) {
      const Column here{x, y};
      const Column there = turn_column(x, y, FortSide::west);
      read_column(map, here, a);
      read_column(map, there, b);
      write_column(map, here, b);
      write_column(map, there, a);
    }
  });
}

// A quarter turn moves columns in rings of four, one of which lies in the
// low-x, low-y quarter: start each ring there and move its columns on by one.
void turn_quarter(Map& map, FortSide side) {
  for_each_index(HALF, [&](int x) {
    ColumnCells moving, displaced;
    for (int y = 0; y < HALF; ++y) {
      Column at{x, y};
      read_column(map, at, moving);
      for (int step = 0; step < 4; ++step) {
        const Column next = turn_column(at.x, at.y, side);
        read_column(map, next, displaced);
        write_column(map, next, moving);
        std::swap(moving, displaced);
        at = next;
      }
    }
  });
}

}  // namespace

void turn_map(Map& map, FortSide side) {
  switch (side) {
    case FortSide::east:
      return;
    case FortSide::west:
      return turn_half(map);
    case FortSide::north:
    case FortSide::south:
      return turn_quarter(map, side);
  }
}

}  // namespace zorv
