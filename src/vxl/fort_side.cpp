#include "vxl/fort_side.h"

#include <bit>

namespace zorv {

namespace {

constexpr uint32_t CURTAIN_RGB = 0x404040;
constexpr int CURTAIN_TOP = 5;  // the wall's top voxel above the bottom layer
constexpr int MERLON_TOP = 9;
// Most of the ring must show: the gates and anything drawn over the wall
// later (a start-region outline, an edit) may take a few of its columns.
constexpr double SHARE_SHOWN = 0.8;

// Whether the column stands as the curtain does: solid from the bottom to the
// wall's top at least, and topped in the wall's colour at the wall's or a
// merlon's height.
bool is_curtain_column(const VxlMap& map, Column column) {
  const int index = map.column_index(column.x, column.y);
  const uint64_t solid = map.solid[index];
  if (std::countl_one(solid) < CURTAIN_TOP + 1) return false;
  const int top = std::countr_zero(solid);  // file z: 0 is the top layer
  const int height = VXL_HEIGHT - 1 - top;
  if (height < CURTAIN_TOP || height > MERLON_TOP) return false;
  return (vxl_filled_colour(map, index, top) & 0xffffff) == CURTAIN_RGB;
}

// The share of the curtain's ring, as it lies on a map turned for side, that
// the map shows.
double curtain_share(const VxlMap& map, FortSide side) {
  constexpr Rect c = FORT_CURTAIN;
  int shown = 0, total = 0;
  const auto count = [&](int x, int y) {
    ++total;
    shown += is_curtain_column(map, turn_column(x, y, side));
  };
  for (int x = c.x0; x <= c.x1; ++x) count(x, c.y0), count(x, c.y1);
  for (int y = c.y0 + 1; y < c.y1; ++y) count(c.x0, y), count(c.x1, y);
  return double(shown) / total;
}

}  // namespace

std::optional<FortSide> find_fort_side(const VxlMap& map) {
  if (map.size_x != VXL_DEFAULT_SIZE || map.size_y != VXL_DEFAULT_SIZE) return std::nullopt;
  std::optional<FortSide> found;
  double best = SHARE_SHOWN;
  for (const FortSide side : {FortSide::east, FortSide::west, FortSide::north, FortSide::south}) {
    const double share = curtain_share(map, side);
    if (share >= best) best = share, found = side;
  }
  return found;
}

}  // namespace zorv
