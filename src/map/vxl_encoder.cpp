#include "map/vxl_encoder.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "map/column_spans.h"
#include "map/map.h"
#include "threads/worker_threads.h"

namespace zorv {

namespace {

constexpr uint64_t ALL = ~uint64_t{0};

// One encoding's working memory, left uninitialised: every entry is written
// before it is read. Both arrays are in record order.
struct Encoding {
  explicit Encoding(const Map& map)
      : map(map), column_solid_mask(new uint64_t[MAP_COLUMNS]), record_offset(new uint32_t[MAP_COLUMNS + 1]) {}
  const Map& map;
  // Bit z of a column's mask is the voxel z counted from the top, as in the file.
  std::unique_ptr<uint64_t[]> column_solid_mask;
  // Where each column's record starts in the file, and where the file ends.
  std::unique_ptr<uint32_t[]> record_offset;
};

// Records follow each other with x fastest.
int record_x(int record) { return record % MAP_SIZE_X; }
int record_y(int record) { return record / MAP_SIZE_X; }
int record_of(int x, int y) { return y * MAP_SIZE_X + x; }

// The map counts z from the bottom, the file from the top.
uint64_t reverse_bits(uint64_t v) {
  v = ((v >> 1) & 0x5555555555555555ull) | ((v & 0x5555555555555555ull) << 1);
  v = ((v >> 2) & 0x3333333333333333ull) | ((v & 0x3333333333333333ull) << 2);
  v = ((v >> 4) & 0x0f0f0f0f0f0f0f0full) | ((v & 0x0f0f0f0f0f0f0f0full) << 4);
  return __builtin_bswap64(v);
}

void build_solid_masks(Encoding& e) {
  uint64_t* masks = e.column_solid_mask.get();
  for_each_index(MAP_COLUMNS, [&](int record) {
    masks[record] = reverse_bits(e.map.solid_column(record_x(record), record_y(record)));
  });
}

// Neighbours outside the map count as solid, so the map's sides, top and
// bottom never expose a voxel.
uint64_t neighbour_mask(const uint64_t* masks, int x, int y) {
  if (x < 0 || x >= MAP_SIZE_X || y < 0 || y >= MAP_SIZE_Y) return ALL;
  return masks[record_of(x, y)];
}

uint64_t exposed_mask(const uint64_t* masks, int x, int y) {
  return exposed_voxels(masks[record_of(x, y)], neighbour_mask(masks, x - 1, y), neighbour_mask(masks, x + 1, y),
                        neighbour_mask(masks, x, y - 1), neighbour_mask(masks, x, y + 1));
}

// Counts the bytes of a record without writing them.
struct SizeCounter {
  uint32_t bytes = 0;
  void header(uint8_t, uint8_t, uint8_t, uint8_t) { bytes += 4; }
  void colours(int from, int to) { bytes += 4 * static_cast<uint32_t>(to - from); }
};

// Writes a record at its known place in the file.
struct ByteWriter {
  ByteWriter(uint8_t* at, const Map& map, int x, int y)
      : at(at), map(map), x(x), y(y), single_colour(map.single_colour(x, y)) {}
  uint8_t* at;
  const Map& map;
  int x, y;
  std::optional<uint32_t> single_colour;  // most columns are one colour throughout
  void header(uint8_t length, uint8_t top_start, uint8_t top_end, uint8_t air_start) {
    at[0] = length;
    at[1] = top_start;
    at[2] = top_end;
    at[3] = air_start;
    at += 4;
  }
  // Colours are stored bottom-up, so file z counts down through the cells.
  void colours(int from, int to) {
    for (int z = from; z < to; ++z) {
      const uint32_t colour = single_colour ? *single_colour : map.colour(x, y, MAP_HEIGHT - 1 - z);
      at[0] = static_cast<uint8_t>(colour);
      at[1] = static_cast<uint8_t>(colour >> 8);
      at[2] = static_cast<uint8_t>(colour >> 16);
      at[3] = static_cast<uint8_t>(colour >> 24);
      at += 4;
    }
  }
};

// The exposed voxels are the ones whose colours the file stores.
template <typename Sink>
void encode_column(const Encoding& e, Sink& sink, int x, int y) {
  cut_column_spans(e.column_solid_mask[record_of(x, y)], exposed_mask(e.column_solid_mask.get(), x, y), sink);
}

void measure_records(Encoding& e) {
  uint32_t* record_offset = e.record_offset.get();
  for_each_index(MAP_COLUMNS, [&](int record) {
    SizeCounter counter;
    encode_column(e, counter, record_x(record), record_y(record));
    record_offset[record + 1] = counter.bytes;
  });
  record_offset[0] = 0;
  for (int record = 0; record < MAP_COLUMNS; ++record) record_offset[record + 1] += record_offset[record];
}

void write_records(const Encoding& e, uint8_t* file) {
  const uint32_t* record_offset = e.record_offset.get();
  for_each_index(MAP_COLUMNS, [&](int record) {
    const int x = record_x(record), y = record_y(record);
    ByteWriter writer(file + record_offset[record], e.map, x, y);
    encode_column(e, writer, x, y);
  });
}

}  // namespace

void VxlBytes::Free::operator()(uint8_t* data) const { std::free(data); }

VxlBytes encode_vxl_bytes(const Map& map) {
  const WorkerThreads threads(0);
  if (!threads) throw std::bad_alloc();
  Encoding e(map);
  build_solid_masks(e);
  measure_records(e);
  const uint32_t size = e.record_offset[MAP_COLUMNS];
  // Left uninitialised: every byte is written below, and the writing threads
  // fault its pages in in parallel.
  VxlBytes file{std::unique_ptr<uint8_t[], VxlBytes::Free>(static_cast<uint8_t*>(std::malloc(size))), size};
  if (!file.data) throw std::bad_alloc();
  write_records(e, file.data.get());
  return file;
}

std::vector<uint8_t> encode_vxl(const Map& map) {
  const VxlBytes bytes = encode_vxl_bytes(map);
  return std::vector<uint8_t>(bytes.data.get(), bytes.data.get() + bytes.size);
}

}  // namespace zorv
