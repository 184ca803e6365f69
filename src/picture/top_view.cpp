#include "picture/hill_shade.h"
#include "picture/picture.h"
#include "picture/voxel_colour.h"

namespace zorv {

namespace {

// Low ground is a little darker than high ground, so that relief reads even
// where the slopes are gentle.
double shade(const VxlMap& map, int x, int y, int height) {
  return (0.7 + 0.3 * height / (VXL_HEIGHT - 1)) * hill_light(map, x, y, height);
}

}  // namespace

Picture render_top_view(const VxlMap& map) {
  Picture picture;
  picture.width = map.size_x;
  picture.height = map.size_y;
  picture.rgb.assign(size_t(picture.width) * size_t(picture.height) * 3, 0);
  for (int y = 0; y < map.size_y; ++y) {
    for (int x = 0; x < map.size_x; ++x) {
      const int height = vxl_column_height(map, x, y);
      if (height < 0) continue;  // nothing solid: left black
      const int column = map.column_index(x, y);
      const int top = VXL_HEIGHT - 1 - height;
      put_shaded(&picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3], voxel_colour(map, column, top),
                 shade(map, x, y, height));
    }
  }
  return picture;
}

}  // namespace zorv
