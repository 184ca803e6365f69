/*
 * Turns the bytes of a map file into a VxlMap, or into a VxlFault that tells where and why the
 * first broken rule was met. Columns are read in file order, x running fastest, each as a chain of
 * spans closed by a span of length 0. A span's solid run and bottom colours can be placed only
 * once the next span's air start is known, so one open span is carried from round to round.
 * Colours of all columns share one flat list, which colour_start divides up. After a failure the
 * map holds whatever was decoded up to that point.
 */
#include <cstdio>

#include "vxl/counted.h"
#include "vxl/vxl.h"

namespace zorv {

namespace {

constexpr int HEADER_BYTES = 4;
constexpr int COLOUR_BYTES = 4;

// Built by shifts, so the host's byte order does not matter: bytes 01 02 03 04 give 0x04030201.
uint32_t read_u32_le(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

std::string format(const char* pattern, long long a, long long b = 0, long long c = 0) {
  char text[200];
  std::snprintf(text, sizeof text, pattern, a, b, c);
  return text;
}

std::string cut_colour_list_text(uint64_t colours, uint64_t needed, uint64_t present) {
  return "colour list is cut off: " + counted(colours, "colour") + (colours == 1 ? " needs " : " need ") +
         counted(needed, "byte") + ", " + std::to_string(present) + " " + is_or_are(present) + " in the file";
}

// What a span leaves for the next one to settle: its solid voxels and bottom
// colours end where the next span's air begins.
struct OpenSpan {
  size_t offset;
  int top_start;
  // One less than top_start when the top run is empty, so -1 for S = 0 and not the 255 held in the
  // file.
  int top_end;
  int air_start;
  int bottom_count;
};

class Decoder {
 public:
  Decoder(const uint8_t* data, size_t size, VxlMap& map, VxlFault& fault)
      : data_(data), size_(size), map_(map), fault_(fault) {}

  bool decode_all() {
    for (int column = 0; column < map_.columns(); ++column) {
      x_ = column % map_.size_x;
      y_ = column / map_.size_x;
      // Without this check an end exactly between two columns would be reported as a span header
      // with 0 of its 4 bytes.
      if (pos_ == size_) return fail(pos_, "file ends after " + std::to_string(column) + " of " + counted(map_.columns(), "column"));
      map_.colour_start[column] = static_cast<uint32_t>(map_.colours.size());
      if (!decode_column(map_.solid[column], map_.coloured[column])) return false;
    }
    // The extra entry closes the last column, so column k's colours run from colour_start[k] up
    // to, but not including, colour_start[k + 1].
    map_.colour_start[map_.columns()] = static_cast<uint32_t>(map_.colours.size());
    if (pos_ != size_) return fail_trailing();
    return true;
  }

  // Reads one column record from the current position; used again on the
  // bytes after the last column to tell another column from plain junk.
  bool decode_column(uint64_t& solid, uint64_t& coloured) {
    solid = 0;
    coloured = 0;
    bool has_previous = false;
    OpenSpan previous{};
    for (;;) {
      const size_t offset = pos_;
      if (size_ - pos_ < HEADER_BYTES)
        return fail(offset, "span header is cut off: " + std::to_string(size_ - pos_) + " of its 4 bytes " + is_or_are(size_ - pos_) + " in the file");
      const int length = data_[pos_];
      const int top_start = data_[pos_ + 1];
      const int top_end = data_[pos_ + 2];
      const int air_start = data_[pos_ + 3];
      if (top_start > VXL_HEIGHT) return fail(offset + 1, format("top start S = %lld is above 64", top_start));
      int top_count;
      // An empty top run is stored as E = S - 1 in one byte, so S = 0 wraps to E = 255. S = 10
      // with E = 12 means 3 top colours.
      if (top_end == ((top_start - 1) & 0xff)) {
        top_count = 0;
      } else if (top_end >= top_start && top_end < VXL_HEIGHT) {
        top_count = top_end - top_start + 1;
      } else {
        return fail(offset + 2,
                    format("top end E = %lld is neither S - 1 nor within S..63 (S = %lld)", top_end, top_start));
      }
      if (air_start > top_start)
        return fail(offset + 3, format("air start A = %lld is above top start S = %lld", air_start, top_start));
      if (!has_previous && air_start != 0)
        return fail(offset + 3,
                    format("air start A = %lld in the first span of a column, where it must be 0", air_start));
      if (has_previous) {
        if (!close_span(previous, air_start, offset, solid, coloured)) return false;
      }
      if (length != 0 && length - 1 < top_count)
        return fail(offset, "length " + std::to_string(length) + " is too small for the span's " + counted(top_count, "top colour"));
      // Length counts units of 4 bytes, header included: length 5 with 3 top colours leaves 5 - 1
      // - 3 = 1 bottom colour. Length 0 marks the last span, which has none.
      const int bottom_count = length == 0 ? 0 : length - 1 - top_count;
      const size_t colour_bytes = size_t(top_count + bottom_count) * COLOUR_BYTES;
      if (size_ - pos_ - HEADER_BYTES < colour_bytes)
        return fail(offset + HEADER_BYTES,
                    cut_colour_list_text(top_count + bottom_count, colour_bytes, size_ - pos_ - HEADER_BYTES));
      for (size_t at = pos_ + HEADER_BYTES; at < pos_ + HEADER_BYTES + colour_bytes; at += COLOUR_BYTES)
        map_.colours.push_back(read_u32_le(data_ + at));
      pos_ += HEADER_BYTES + colour_bytes;
      ++map_.spans;
      coloured |= vxl_bits(top_start, top_start + top_count);
      // The last span has no follower to bound it, so it is solid down to the bottom layer.
      if (length == 0) {
        solid |= vxl_bits(top_start, VXL_HEIGHT);
        return true;
      }
      previous = {offset, top_start, top_start + top_count - 1, air_start, bottom_count};
      has_previous = true;
    }
  }

 private:
  // The previous span's solid voxels run from its top start down to this air
  // start, and its bottom colours sit directly above it.
  bool close_span(const OpenSpan& previous, int air_start, size_t offset, uint64_t& solid, uint64_t& coloured) {
    const int top_run_end = previous.top_end + 1;
    if (air_start < top_run_end)
      return fail(offset + 3, format("air start A = %lld lies above the end of the previous span's top run (E = %lld)",
                                     air_start, previous.top_end));
    // With E = 12, A = 20 and 3 bottom colours, these fill z = 17..19. Their start, 17, must not
    // be less than 13, or a voxel would get two colours.
    if (air_start - previous.bottom_count < top_run_end)
      return fail(previous.offset,
                  counted(previous.bottom_count, "bottom colour") +
                      format(" would reach above the end of the top run (E = %lld, next air start A = %lld)",
                             previous.top_end, air_start));
    // Only an empty span (no air, no voxels) can leave the air start where it
    // was; refusing it keeps every column, and so every file, bounded.
    if (air_start <= previous.air_start)
      return fail(offset + 3, format("air start A = %lld repeats the previous span's: that span is empty", air_start));
    solid |= vxl_bits(previous.top_start, air_start);
    coloured |= vxl_bits(air_start - previous.bottom_count, air_start);
    return true;
  }

  // Bytes after the last column: a further whole column says the file holds
  // more columns than the map has, anything else is junk.
  bool fail_trailing() {
    const size_t end_of_map = pos_;
    const size_t extra = size_ - pos_;
    VxlFault ignored;
    // The probe has its own position and fault but adds to the same span count and colour list, so
    // it may run only once the decode is bound to fail.
    Decoder probe(data_, size_, map_, ignored);
    probe.pos_ = pos_;
    uint64_t solid = 0, coloured = 0;
    const bool another_column = probe.decode_column(solid, coloured);
    x_ = map_.size_x - 1;
    y_ = map_.size_y - 1;
    if (another_column)
      return fail(end_of_map, "more than " + counted(map_.columns(), "column") + ": " + counted(extra, "byte") +
                                     (extra == 1 ? " follows" : " follow") +
                                     " the last column, starting with another column");
    return fail(end_of_map, counted(extra, "byte") + " after the last column");
  }

  bool fail(size_t offset, std::string what) {
    fault_.offset = offset;
    fault_.x = x_;
    fault_.y = y_;
    fault_.what = std::move(what);
    return false;
  }

  const uint8_t* data_;
  size_t size_;
  // Never passes size_: it moves only after the bytes stepped over were found to be there, so
  // size_ - pos_ cannot wrap.
  size_t pos_ = 0;
  VxlMap& map_;
  VxlFault& fault_;
  int x_ = -1;
  int y_ = -1;
};

}  // namespace

std::string vxl_fault_text(const VxlFault& fault) {
  char where[96];
  if (fault.x < 0)
    std::snprintf(where, sizeof where, "offset %llu: ", static_cast<unsigned long long>(fault.offset));
  else
    std::snprintf(where, sizeof where, "offset %llu, column (%d, %d): ", static_cast<unsigned long long>(fault.offset),
                  fault.x, fault.y);
  return where + fault.what;
}

// A column's air starts rise strictly from 0 to at most 64, so it has at most 65 spans, and it
// stores at most 64 colours. That makes 65 * 4 + 64 * 4 = 516 bytes a column.
uint64_t vxl_max_file_size(int size_x, int size_y) {
  constexpr uint64_t most_spans = VXL_HEIGHT + 1;
  constexpr uint64_t most_colours = VXL_HEIGHT;
  return uint64_t(size_x) * uint64_t(size_y) * (most_spans * HEADER_BYTES + most_colours * COLOUR_BYTES);
}

bool vxl_decode(const uint8_t* data, size_t size, int size_x, int size_y, VxlMap& map, VxlFault& fault) {
  map = vxl_empty_map(size_x, size_y);
  // A colour takes 4 bytes of the file, so the list never has to grow beyond this.
  map.colours.reserve(size / COLOUR_BYTES);
  Decoder decoder(data, size, map, fault);
  return decoder.decode_all();
}

}  // namespace zorv
