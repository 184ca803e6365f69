#include <algorithm>
#include <bit>
#include <limits>

#include "picture/picture.h"
#include "picture/voxel_colour.h"

namespace zorv {

namespace {

// Which face of a voxel each pixel of its 4 x 4 box shows: the top, the side
// facing +y (left on screen), the side facing +x (right), or nothing.
enum Face : uint8_t { NONE, TOP, LEFT, RIGHT };
constexpr Face SPRITE[4][4] = {
    {NONE, TOP, TOP, NONE},
    {LEFT, TOP, TOP, RIGHT},
    {LEFT, LEFT, RIGHT, RIGHT},
    {NONE, LEFT, RIGHT, NONE},
};
constexpr double FACE_LIGHT[4] = {0.0, 1.0, 0.78, 0.6};

class IsoPainter {
 public:
  explicit IsoPainter(const VxlMap& map) : map_(map) {
    picture_.width = 2 * (map.size_x + map.size_y);
    picture_.height = map.size_x + map.size_y + 2 * VXL_HEIGHT;
    picture_.rgb.assign(size_t(picture_.width) * size_t(picture_.height) * 3, 0);
  }

  // Back to front: a diagonal x + y at a time, each column from the bottom
  // up, so that nearer and higher voxels are painted over farther ones.
  Picture paint(IsoCrop* crop) {
    const int diagonals = map_.size_x + map_.size_y - 1;
    for (int d = 0; d < diagonals; ++d) {
      const int x_end = std::min(d, map_.size_x - 1);
      for (int x = std::max(0, d - map_.size_y + 1); x <= x_end; ++x) paint_column(x, d - x);
    }
    const bool painted = painted_right_ >= painted_left_;
    if (crop) *crop = painted ? IsoCrop{painted_left_, painted_top_} : IsoCrop{};
    return cropped();
  }

 private:
  // Only voxels with an open top or an open side towards the viewer can show;
  // the map's own front edges are open, so its cut faces show as well.
  void paint_column(int x, int y) {
    const int column = map_.column_index(x, y);
    const uint64_t solid = map_.solid[column];
    if (!solid) return;
    const uint64_t right = x + 1 < map_.size_x ? map_.solid[column + 1] : 0;
    const uint64_t front = y + 1 < map_.size_y ? map_.solid[column + map_.size_x] : 0;
    uint64_t visible = solid & (~(solid << 1) | ~right | ~front);
    while (visible) {
      const int z = 63 - std::countl_zero(visible);
      visible &= ~(1ull << z);
      paint_voxel(x, y, z, voxel_colour(map_, column, z));
    }
  }

  void paint_voxel(int x, int y, int z, uint32_t colour) {
    const int height = VXL_HEIGHT - 1 - z;
    const double depth = 0.8 + 0.2 * height / (VXL_HEIGHT - 1);
    uint8_t shades[4][3];
    for (int face = TOP; face <= RIGHT; ++face) put_shaded(shades[face], colour, FACE_LIGHT[face] * depth);
    const int left = 2 * (x - y) + 2 * (map_.size_y - 1);
    const int top = x + y + 2 * z;
    painted_left_ = std::min(painted_left_, left);
    painted_right_ = std::max(painted_right_, left + 3);
    painted_top_ = std::min(painted_top_, top);
    painted_bottom_ = std::max(painted_bottom_, top + 3);
    for (int row = 0; row < 4; ++row) {
      uint8_t* pixels = &picture_.rgb[(size_t(top + row) * size_t(picture_.width) + size_t(left)) * 3];
      for (int col = 0; col < 4; ++col)
        if (SPRITE[row][col] != NONE) std::copy_n(shades[SPRITE[row][col]], 3, pixels + col * 3);
    }
  }

  // The frame allows for voxels up to the top layer; maps rarely reach it, so
  // the rows above the highest painted pixel go (and likewise at the sides).
  Picture cropped() {
    if (painted_right_ < painted_left_) return std::move(picture_);
    Picture crop;
    crop.width = painted_right_ - painted_left_ + 1;
    crop.height = painted_bottom_ - painted_top_ + 1;
    crop.rgb.resize(size_t(crop.width) * size_t(crop.height) * 3);
    for (int row = 0; row < crop.height; ++row)
      std::copy_n(&picture_.rgb[(size_t(painted_top_ + row) * size_t(picture_.width) + size_t(painted_left_)) * 3],
                  size_t(crop.width) * 3, &crop.rgb[size_t(row) * size_t(crop.width) * 3]);
    return crop;
  }

  const VxlMap& map_;
  Picture picture_;
  int painted_left_ = std::numeric_limits<int>::max(), painted_top_ = std::numeric_limits<int>::max();
  int painted_right_ = -1, painted_bottom_ = -1;
};

}  // namespace

Picture render_iso_view(const VxlMap& map, IsoCrop* crop) { return IsoPainter(map).paint(crop); }

}  // namespace zorv
