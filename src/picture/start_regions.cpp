#include <algorithm>
#include <bit>

#include "picture/draw.h"
#include "picture/picture.h"
#include "vxl/fort_side.h"
#include "zorv/layout.hpp"

namespace zorv {

namespace {

constexpr uint32_t HALO_RGB = 0x101010;
constexpr uint32_t KEY_BOX_RGB = 0x202020;
constexpr uint32_t KEY_INK_RGB = 0xf0f0f0;

uint32_t team_rgb(const StartRegion& region) { return region.outline_colour & 0xffffffu; }

// One run of an outline (a line of columns), joined up column by column so
// that it stays whole over trees and steps, each point a square of
// 2 * radius + 1 pixels.
void draw_run(Picture& picture, const VxlMap& map, const ColumnPlacement& placement, const Rect& run, int radius,
              uint32_t rgb) {
  int previous_x = 0, previous_y = 0;
  bool first = true;
  for (int x = run.x0; x <= run.x1; ++x)
    for (int y = run.y0; y <= run.y1; ++y) {
      if (x >= map.size_x || y >= map.size_y) continue;
      int px = 0, py = 0;
      column_pixel(placement, map, x, y, px, py);
      if (first) previous_x = px, previous_y = py, first = false;
      draw_thick_line(picture, previous_x, previous_y, px, py, radius, rgb);
      previous_x = px, previous_y = py;
    }
}

void draw_key(Picture& picture, int scale) {
  const int u = std::max(1, scale), line = 11 * u;
  const int width = 8 * u + 2 * u + 6 * u * 11, height = 2 * line + 4 * u;
  const int top = picture.height - height;
  fill_rect(picture, 0, top, width, picture.height, KEY_BOX_RGB);
  for (int i = 0; i < 2; ++i) {
    const StartRegion& region = START_REGIONS[i];
    const int y = top + 2 * u + i * line;
    fill_rect(picture, 2 * u, y + u, 9 * u, y + 8 * u, team_rgb(region));
    draw_text(picture, std::string(region.name) + " start", 12 * u, y + u, u, KEY_INK_RGB);
  }
}

}  // namespace

void column_pixel(const ColumnPlacement& placement, const VxlMap& map, int x, int y, int& px, int& py) {
  const int s = std::max(1, placement.scale);
  if (!placement.iso) {
    px = x * s + s / 2;
    py = y * s + s / 2;
    return;
  }
  // The middle of the top face of the column's topmost voxel (the bottom layer
  // for an empty column), as the iso view paints it.
  const uint64_t solid = map.solid[map.column_index(x, y)];
  const int z = solid ? std::countr_zero(solid) : VXL_HEIGHT - 1;
  const int left = 2 * (x - y) + 2 * (map.size_y - 1) - placement.crop.left;
  const int top = x + y + 2 * z - placement.crop.top;
  px = (left + 2) * s - 1;
  py = (top + 1) * s;
}

void draw_start_regions(Picture& picture, const VxlMap& map, const ColumnPlacement& placement, FortSide side) {
  const int s = std::max(1, placement.scale);
  const int radius = s, halo = s + (s + 1) / 2;
  for (int pass = 0; pass < 2; ++pass)
    for (const StartRegion& region : START_REGIONS)
      for (const Rect& run : region.outline)
        draw_run(picture, map, placement, turn_rect(run, side), pass == 0 ? halo : radius,
                 pass == 0 ? HALO_RGB : team_rgb(region));
  draw_key(picture, label_scale_for(picture.width / 2));
}

}  // namespace zorv
