#include "map/vxl_encoder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <vector>

#include "map/column_spans.h"
#include "map/map.h"
#include "threads/worker_threads.h"

namespace zorv {

namespace {

constexpr uint64_t ALL = ~uint64_t{0};

// Rows are encoded in bands, each band's rows in turn, so that every row's
// masks are read from the map once per pass.
constexpr int BAND_ROWS = 8;
static_assert(MAP_SIZE_Y % BAND_ROWS == 0);
// The bands of one piece of write_vxl_pieces on one thread: about 300 KiB.
constexpr int PIECE_BANDS = 8;

using RowMasks = std::array<uint64_t, MAP_SIZE_X>;

// Columns outside the map are solid throughout, so the map's sides never
// expose a voxel.
void read_solid_row(const Map& map, int y, RowMasks& solid) {
  if (y < 0 || y >= MAP_SIZE_Y) {
    solid.fill(ALL);
    return;
  }
  for (int x = 0; x < MAP_SIZE_X; ++x) solid[x] = map.solid_column(x, y);
}

// The rows of one band (y fixed, x from 0 up, as the file has its records)
// with the masks of their columns as the map keeps them, bottom up: cut with
// spans::BottomUp they need no reversing.
class BandRows {
 public:
  BandRows(const Map& map, int band) : map_(map), y_(band * BAND_ROWS - 1) {
    read_solid_row(map_, y_, rows_[0]);
    read_solid_row(map_, y_ + 1, rows_[1]);
  }
  // Moves to the next row; its solid and exposed masks.
  void next() {
    ++y_;
    north_ = (north_ + 1) % 3;
    read_solid_row(map_, y_ + 1, rows_[(north_ + 2) % 3]);
    const RowMasks& north = rows_[north_];
    const RowMasks& here = rows_[(north_ + 1) % 3];
    const RowMasks& south = rows_[(north_ + 2) % 3];
    for (int x = 0; x < MAP_SIZE_X; ++x) {
      const uint64_t west = x > 0 ? here[x - 1] : ALL;
      const uint64_t east = x < MAP_SIZE_X - 1 ? here[x + 1] : ALL;
      exposed_[x] = exposed_voxels(here[x], west, east, north[x], south[x]);
    }
  }
  int y() const { return y_; }
  uint64_t solid(int x) const { return rows_[(north_ + 1) % 3][x]; }
  uint64_t exposed(int x) const { return exposed_[x]; }

 private:
  const Map& map_;
  int y_;
  int north_ = 2;  // which of rows_ holds row y - 1
  std::array<RowMasks, 3> rows_;
  RowMasks exposed_;
};

// Counts the bytes of a record without writing them.
struct SizeCounter {
  uint32_t bytes = 0;
  void header(uint8_t, uint8_t, uint8_t, uint8_t) { bytes += 4; }
  void colours(int from, int to) { bytes += 4 * static_cast<uint32_t>(to - from); }
};

// The bytes of each row of the band, from row_bytes[band * BAND_ROWS] on.
void measure_band(const Map& map, int band, uint32_t* row_bytes) {
  BandRows rows(map, band);
  for (int k = 0; k < BAND_ROWS; ++k) {
    rows.next();
    uint32_t bytes = 0;
    for (int x = 0; x < MAP_SIZE_X; ++x) {
      SizeCounter counter;
      cut_column_spans<spans::BottomUp>(rows.solid(x), rows.exposed(x), counter);
      bytes += counter.bytes;
    }
    row_bytes[rows.y()] = bytes;
  }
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
  ByteWriter(uint8_t* at, const Map& map, int x, int y)
      : at(at), map(map), x(x), y(y), single_colour(map.single_colour(x, y)) {}
  uint8_t* at;
  const Map& map;
  int x, y;
  // Most columns are one colour throughout. Finding out reads a column of
  // many colours through once, in order, which also brings its colours
  // close for the reads that follow.
  std::optional<uint32_t> single_colour;
  void header(uint8_t length, uint8_t top_start, uint8_t top_end, uint8_t air_start) {
    at[0] = length;
    at[1] = top_start;
    at[2] = top_end;
    at[3] = air_start;
    at += 4;
  }
  // Colours are stored bottom-up, so file z counts down through the cells.
  void colours(int from, int to) {
    if (single_colour) {
      for (int z = from; z < to; ++z, at += 4) put_colour(at, *single_colour);
      return;
    }
    for (int z = from; z < to; ++z, at += 4) put_colour(at, map.colour(x, y, MAP_HEIGHT - 1 - z));
  }
};

// Writes the band's records from where its first row starts in the file;
// returns where they end.
uint8_t* write_band(const Map& map, int band, uint8_t* at) {
  BandRows rows(map, band);
  for (int k = 0; k < BAND_ROWS; ++k) {
    rows.next();
    for (int x = 0; x < MAP_SIZE_X; ++x) {
      ByteWriter writer(at, map, x, rows.y());
      cut_column_spans<spans::BottomUp>(rows.solid(x), rows.exposed(x), writer);
      at = writer.at;
    }
  }
  return at;
}

}  // namespace

void VxlBytes::Free::operator()(uint8_t* data) const { std::free(data); }

namespace {

constexpr int BANDS = MAP_SIZE_Y / BAND_ROWS;

// Where each row of records starts in the file, and where the file ends.
using RowOffsets = std::array<uint32_t, MAP_SIZE_Y + 1>;

// The band loops hand out one band at a time: a thread slowed by other work
// on its core, or woken late, holds a loop up by one band.
void measure_rows(const Map& map, RowOffsets& row_offset) {
  for_each_index_balanced(BANDS, 1, [&](int band) { measure_band(map, band, row_offset.data() + 1); });
  row_offset[0] = 0;
  for (int y = 0; y < MAP_SIZE_Y; ++y) row_offset[y + 1] += row_offset[y];
}

// The records of bands first..last-1 into out, which holds the file's bytes
// from the first band's on.
void write_bands(const Map& map, const RowOffsets& row_offset, int first, int last, uint8_t* out) {
  const uint32_t start = row_offset[first * BAND_ROWS];
  for_each_index_balanced(last - first, 1, [&](int k) {
    const int band = first + k;
    write_band(map, band, out + (row_offset[band * BAND_ROWS] - start));
  });
}

// On large pages when it holds the whole file, as the map is.
class PieceBuffer {
 public:
  explicit PieceBuffer(size_t size) : size_(size), data_(static_cast<uint8_t*>(detail::allocate_large(size))) {}
  ~PieceBuffer() { detail::free_large(data_, size_); }
  PieceBuffer(const PieceBuffer&) = delete;
  PieceBuffer& operator=(const PieceBuffer&) = delete;
  uint8_t* data() const { return data_; }

 private:
  size_t size_;
  uint8_t* data_;
};

uint8_t* allocate(size_t size) {
  // Left uninitialised: every byte is written before it is read, and the
  // writing threads fault its pages in in parallel.
  auto* data = static_cast<uint8_t*>(std::malloc(size));
  if (!data) throw std::bad_alloc();
  return data;
}

#ifdef ZORV_NO_WORKER_THREADS
// Every span of a record but the last starts below the one before it, and
// no voxel's colour is stored twice: a record has at most 65 headers and 64
// colours.
constexpr size_t MOST_BAND_BYTES = size_t{4} * (MAP_HEIGHT + 1 + MAP_HEIGHT) * MAP_SIZE_X * BAND_ROWS;

// With one thread nothing writes rows side by side, so the file needs no
// measuring first: its bands go out in order into a buffer that grows as
// they come, and that is cut to the file's size at the end.
VxlBytes encode_in_order(const Map& map) {
  size_t capacity = 3 * MOST_BAND_BYTES, size = 0;
  VxlBytes file{std::unique_ptr<uint8_t[], VxlBytes::Free>(allocate(capacity)), 0};
  const auto reallocate = [&](size_t bytes) {
    auto* moved = static_cast<uint8_t*>(std::realloc(file.data.get(), bytes));
    if (!moved) throw std::bad_alloc();
    static_cast<void>(file.data.release());
    file.data.reset(moved);
  };
  for (int band = 0; band < BANDS; ++band) {
    if (capacity - size < MOST_BAND_BYTES) reallocate(capacity *= 2);
    size = static_cast<size_t>(write_band(map, band, file.data.get() + size) - file.data.get());
  }
  reallocate(size);
  file.size = size;
  return file;
}
#endif

}  // namespace

VxlBytes encode_vxl_bytes(const Map& map) {
#ifdef ZORV_NO_WORKER_THREADS
  return encode_in_order(map);
#else
  const WorkerThreads threads(0);
  if (!threads) throw std::bad_alloc();
  RowOffsets row_offset;
  measure_rows(map, row_offset);
  const uint32_t size = row_offset[MAP_SIZE_Y];
  VxlBytes file{std::unique_ptr<uint8_t[], VxlBytes::Free>(allocate(size)), size};
  write_bands(map, row_offset, 0, BANDS, file.data.get());
  return file;
#endif
}

namespace {

// Several threads encode the whole file into one buffer while the calling
// thread, between bands of its own, hands each finished stretch at the
// start to the output: the writing then takes no time of its own after the
// encoding.
class StretchWriter {
 public:
  StretchWriter(const RowOffsets& row_offset, const uint8_t* file, OutputFile& out)
      : row_offset_(row_offset), file_(file), out_(out) {}
  void band_done(int band) { done_[static_cast<size_t>(band)].store(true, std::memory_order_release); }
  // Writes the bands finished from the first unwritten one on, once there
  // are at least `least` of them (or the rest of the file). Returns whether
  // it wrote.
  bool write_finished(int least) {
    int end = written_;
    while (end < BANDS && done_[static_cast<size_t>(end)].load(std::memory_order_acquire)) ++end;
    if (error_ || end == written_ || (end - written_ < least && end < BANDS)) return false;
    const uint32_t from = row_offset_[written_ * BAND_ROWS], to = row_offset_[end * BAND_ROWS];
    error_ = out_.write(file_ + from, to - from);
    written_ = end;
    return true;
  }
  std::error_code error() const { return error_; }

 private:
  const RowOffsets& row_offset_;
  const uint8_t* file_;
  OutputFile& out_;
  std::array<std::atomic<bool>, BANDS> done_{};
  int written_ = 0;
  std::error_code error_;
};

// Bands finished before the calling thread writes them out: writes of 80 KiB
// or more for a usual map, the first one early.
constexpr int BANDS_PER_WRITE = 2;

std::error_code write_whole_file(const Map& map, const RowOffsets& row_offset, OutputFile& out) {
  const PieceBuffer buffer(row_offset[MAP_SIZE_Y]);
  StretchWriter writer(row_offset, buffer.data(), out);
  for_each_index_balanced(BANDS, 1, [&](int band) {
    write_band(map, band, buffer.data() + row_offset[band * BAND_ROWS]);
    writer.band_done(band);
    // The writing takes longer than the encoding on the other threads: the
    // calling thread takes another band only when none is waiting.
    if (loop_thread_index() == 0)
      while (writer.write_finished(BANDS_PER_WRITE)) {
      }
  });
  writer.write_finished(0);
  return writer.error();
}

}  // namespace

std::error_code write_vxl_pieces(const Map& map, OutputFile& out) {
  const WorkerThreads threads(0);
  if (!threads) throw std::bad_alloc();
  RowOffsets row_offset;
  measure_rows(map, row_offset);
  out.expect_size(row_offset[MAP_SIZE_Y]);
  if (threads.count() > 1) return write_whole_file(map, row_offset, out);
  // One thread gains nothing from a whole-file buffer: it writes the file in
  // pieces through one small buffer.
  size_t largest = 0;
  for (int first = 0; first < BANDS; first += PIECE_BANDS)
    largest = std::max<size_t>(largest, row_offset[std::min(first + PIECE_BANDS, BANDS) * BAND_ROWS] -
                                            row_offset[first * BAND_ROWS]);
  const PieceBuffer buffer(largest);
  for (int first = 0; first < BANDS; first += PIECE_BANDS) {
    const int last = std::min(first + PIECE_BANDS, BANDS);
    write_bands(map, row_offset, first, last, buffer.data());
    if (std::error_code error =
            out.write(buffer.data(), row_offset[last * BAND_ROWS] - row_offset[first * BAND_ROWS]))
      return error;
  }
  return {};
}

std::vector<uint8_t> encode_vxl(const Map& map) {
  const VxlBytes bytes = encode_vxl_bytes(map);
  return std::vector<uint8_t>(bytes.data.get(), bytes.data.get() + bytes.size);
}

}  // namespace zorv
