/*
 * Paints a map difference over a top view of the second map, pixel (x, y) standing for column (x,
 * y). Fading comes first, so that the frame and the changed columns painted afterwards keep their
 * full colours. The difference must come from maps of this map's size, as its columns are looked
 * up with this map's indexes.
 */
#include <algorithm>

#include "diff/map_diff.h"

namespace zorv {

namespace {

struct Rgb {
  uint8_t r, g, b;
};

constexpr Rgb FRAME = {0, 0, 0};
constexpr int FRAME_MARGIN = 3;  // pixels between the change and its frame

// Solid and air win over a recolouring in the same column: a mask of 1 + 4 gives green.
Rgb change_colour(uint8_t change) {
  const bool solid = change & COLUMN_MADE_SOLID, air = change & COLUMN_MADE_AIR;
  if (solid && air) return {230, 0, 230};
  if (solid) return {0, 200, 0};
  if (air) return {230, 0, 0};
  return {240, 200, 0};
}

void paint(Picture& picture, int x, int y, Rgb colour) {
  // A frame may reach past the map's edge: a change at x = 0 puts its left side at -3, which is
  // not drawn.
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
  uint8_t* pixel = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
  pixel[0] = colour.r, pixel[1] = colour.g, pixel[2] = colour.b;
}

// Two thirds of the way to a light grey: the map stays readable under the change.
void fade(Picture& picture) {
  for (uint8_t& channel : picture.rgb) channel = static_cast<uint8_t>((channel + 2 * 220) / 3);
}

void draw_frame(Picture& picture, const ChangeBox& box) {
  const int left = box.x_min - FRAME_MARGIN, right = box.x_max + FRAME_MARGIN;
  const int top = box.y_min - FRAME_MARGIN, bottom = box.y_max + FRAME_MARGIN;
  for (int x = left; x <= right; ++x) paint(picture, x, top, FRAME), paint(picture, x, bottom, FRAME);
  for (int y = top; y <= bottom; ++y) paint(picture, left, y, FRAME), paint(picture, right, y, FRAME);
}

}  // namespace

Picture render_diff_picture(const VxlMap& after, const MapDiff& diff) {
  Picture picture = render_top_view(after);
  fade(picture);
  if (diff.box) draw_frame(picture, *diff.box);
  for (int y = 0; y < after.size_y; ++y)
    for (int x = 0; x < after.size_x; ++x)
      if (const uint8_t change = diff.columns[after.column_index(x, y)]) paint(picture, x, y, change_colour(change));
  return picture;
}

}  // namespace zorv
