// How a VXL column record is cut into spans: the one rule that the
// generator's writer and the re-encoder of decoded maps share.
#pragma once

#include <bit>
#include <cstdint>

namespace zorv {

namespace spans {

constexpr int HEIGHT = 64;

// Masks with bit z for file z (0 is the top layer), as the file counts.
struct TopDown {
  // The first z >= from whose bit is set in bits, or 64.
  static int first_set_from(uint64_t bits, int from) {
    if (from >= HEIGHT) return HEIGHT;
    const uint64_t rest = bits & (~uint64_t{0} << from);
    return rest ? std::countr_zero(rest) : HEIGHT;
  }
};

// Masks with bit 63 - z for file z, as the map counts (0 is the bottom), so
// that they need no reversing: the same cut from the other end.
struct BottomUp {
  static int first_set_from(uint64_t bits, int from) {
    if (from >= HEIGHT) return HEIGHT;
    const uint64_t rest = bits & (~uint64_t{0} >> from);
    return rest ? std::countl_zero(rest) : HEIGHT;
  }
};

}  // namespace spans

// The voxels of a column (bit z for file z, 0 the top layer, or the same
// masks bottom up: the rule is the same either way) whose colour the file stores: the solid ones with an air neighbour among the four beside
// them (their columns' masks; outside the map pass all bits set) and the ones
// above and below (the map's top and bottom count as solid).
inline uint64_t exposed_voxels(uint64_t solid, uint64_t west, uint64_t east, uint64_t north, uint64_t south) {
  const uint64_t above = (solid << 1) | 1;                    // the voxel at z - 1
  const uint64_t below = (solid >> 1) | (uint64_t{1} << 63);  // the voxel at z + 1
  return solid & ~(west & east & north & south & above & below);
}

// Cuts one column, given as masks in the Order's bits (by default bit z for
// file z, 0 the top layer): its solid voxels, and those of them whose colour the file stores. Each
// span is the air run, the stored top run, the hidden run, and the stored run
// above the next span's air, which becomes this span's bottom colours unless
// it reaches the bottom of the column. The sink receives, per span,
// header(length, top_start, top_end, air_start) and then colours(from, to)
// for the top run and for the bottom run, each in ascending z.
template <typename Order = spans::TopDown, typename Sink>
void cut_column_spans(uint64_t solid, uint64_t stored, Sink& sink) {
  using spans::HEIGHT;
  const auto first_set_from = Order::first_set_from;
  const uint64_t hidden = solid & ~stored;
  int air_start = 0;
  for (;;) {
    const int s = first_set_from(solid, air_start);
    const int t = first_set_from(~stored, s);
    const int b = first_set_from(~hidden, t);
    const int d = first_set_from(~stored, b);
    const bool last = b == HEIGHT;
    const int bottom_count = d == HEIGHT ? 0 : d - b;
    // An empty top run is written as top_end = top_start - 1, which wraps to
    // 255 for a span starting at the top layer.
    sink.header(static_cast<uint8_t>(last ? 0 : (t - s) + bottom_count + 1), static_cast<uint8_t>(s),
                static_cast<uint8_t>(t - 1), static_cast<uint8_t>(air_start));
    sink.colours(s, t);
    sink.colours(b, b + bottom_count);
    if (last) return;
    air_start = d == HEIGHT ? b : d;
  }
}

}  // namespace zorv
