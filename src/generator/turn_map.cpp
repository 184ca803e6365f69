#include "generator/turn_map.h"

#include "threads/worker_threads.h"

namespace zorv {

namespace {

constexpr int HALF = MAP_SIZE_X / 2;

// Half a turn pairs the columns: swap each column of the low-x half with its partner.
void turn_half(Map& map) {
  for_each_index(HALF, [&](int x) {
    for (int y = 0; y < MAP_SIZE_Y; ++y) {
      const Column there = turn_column(x, y, FortSide::west);
      map.swap_columns(x, y, there.x, there.y);
    }
  });
}

// A quarter turn moves columns in rings of four, one of which lies in the
// low-x, low-y quarter: start each ring there and move its columns on by one,
// swapping each next column with the one held at the start.
void turn_quarter(Map& map, FortSide side) {
  for_each_index(HALF, [&](int x) {
    for (int y = 0; y < HALF; ++y) {
      Column at{x, y};
      for (int step = 0; step < 3; ++step) {
        at = turn_column(at.x, at.y, side);
        map.swap_columns(x, y, at.x, at.y);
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
