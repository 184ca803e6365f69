#include "map/vxl_encoder.h"

#include <array>
#include <cstdlib>
#include <new>
#include <vector>

#include "map/column_spans.h"
#include "map/map.h"
#include "threads/worker_threads.h"

namespace zorv {

namespace {

constexpr uint64_t ALL = ~uint64_t{0};

// One row of records (y fixed, x from 0 up, as the file has them) with the
// masks of its columns as the map keeps them, bottom up: cut with
// spans::BottomUp they need no reversing.
struct Row {
  std::array<uint64_t, MAP_SIZE_X> solid;
  std::array<uint64_t, MAP_SIZE_X> exposed;
};

// Columns outside the map are solid throughout, so the map's sides never
// expose a voxel.
uint64_t solid_or_side(const Map& map, int x, int y) {
  return x < 0 || x >= MAP_SIZE_X || y < 0 || y >= MAP_SIZE_Y ? ALL : map.solid_column(x, y);
}

void read_row(const Map& map, int y, Row& row) {
  for (int x = 0; x < MAP_SIZE_X; ++x) row.solid[x] = map.solid_column(x, y);
  for (int x = 0; x < MAP_SIZE_X; ++x) {
    const uint64_t west = x > 0 ? row.solid[x - 1] : ALL;
    const uint64_t east = x < MAP_SIZE_X - 1 ? row.solid[x + 1] : ALL;
    row.exposed[x] =
        exposed_voxels(row.solid[x], west, east, solid_or_side(map, x, y - 1), solid_or_side(map, x, y + 1));
  }
}

// Counts the bytes of a record without writing them.
struct SizeCounter {
  uint32_t bytes = 0;
  void header(uint8_t, uint8_t, uint8_t, uint8_t) { bytes += 4; }
  void colours(int from, int to) { bytes += 4 * static_cast<uint32_t>(to - from); }
};

uint32_t row_bytes(const Map& map, int y) {
  Row row;
  read_row(map, y, row);
  uint32_t bytes = 0;
  for (int x = 0; x < MAP_SIZE_X; ++x) {
    SizeCounter counter;
    cut_column_spans<spans::BottomUp>(row.solid[x], row.exposed[x], counter);
    bytes += counter.bytes;
  }
  return bytes;
}

// The file's colour bytes: blue, green, red, then the high byte.
void put_colour(uint8_t* at, uint32_t colour) {
  at[0] = static_cast<uint8_t>(colour);
  at[1] = static_cast<uint8_t>(colour >> 8);
  at[2] = static_cast<uint8_t>(colour >> 16);
  at[3] = static_cast<uint8_t>(colour >> 24);
}

// Writes a record at its known place in the file.
struct ByteWriter {
  uint8_t* at;
  const Map& map;
  int x, y;
  void header(uint8_t length, uint8_t top_start, uint8_t top_end, uint8_t air_start) {
    at[0] = length;
    at[1] = top_start;
    at[2] = top_end;
    at[3] = air_start;
    at += 4;
  }
  // Colours are stored bottom-up, so file z counts down through the cells.
  void colours(int from, int to) {
    for (int z = from; z < to; ++z, at += 4) put_colour(at, map.colour(x, y, MAP_HEIGHT - 1 - z));
  }
};

uint8_t* write_row(const Map& map, int y, uint8_t* at) {
  Row row;
  read_row(map, y, row);
  for (int x = 0; x < MAP_SIZE_X; ++x) {
    ByteWriter writer{at, map, x, y};
    cut_column_spans<spans::BottomUp>(row.solid[x], row.exposed[x], writer);
    at = writer.at;
  }
  return at;
}

}  // namespace

void VxlBytes::Free::operator()(uint8_t* data) const { std::free(data); }

VxlBytes encode_vxl_bytes(const Map& map) {
  const WorkerThreads threads(0);
  if (!threads) throw std::bad_alloc();
  // Where each row of records starts in the file, and where the file ends.
  std::array<uint32_t, MAP_SIZE_Y + 1> row_offset;
  for_each_index(MAP_SIZE_Y, [&](int y) { row_offset[y + 1] = row_bytes(map, y); });
  row_offset[0] = 0;
  for (int y = 0; y < MAP_SIZE_Y; ++y) row_offset[y + 1] += row_offset[y];
  const uint32_t size = row_offset[MAP_SIZE_Y];
  // Left uninitialised: every byte is written below, and the writing threads
  // fault its pages in in parallel.
  VxlBytes file{std::unique_ptr<uint8_t[], VxlBytes::Free>(static_cast<uint8_t*>(std::malloc(size))), size};
  if (!file.data) throw std::bad_alloc();
  uint8_t* data = file.data.get();
  for_each_index(MAP_SIZE_Y, [&](int y) { write_row(map, y, data + row_offset[y]); });
  return file;
}

std::vector<uint8_t> encode_vxl(const Map& map) {
  const VxlBytes bytes = encode_vxl_bytes(map);
  return std::vector<uint8_t>(bytes.data.get(), bytes.data.get() + bytes.size);
}

}  // namespace zorv
