/*
 * Renders a map after any marking, enlarges the view, then labels it, so the label itself is not
 * enlarged.
 */
#include "picture/picture.h"

namespace zorv {

Picture picture_of_map(VxlMap& map, const ViewSettings& settings) {
  if (settings.start_regions) mark_start_regions(map);
  Picture picture = scale_picture(settings.iso ? render_iso_view(map) : render_top_view(map), settings.scale);
  // Halving the width keeps label scale 1 below 400 pixels.
  if (!settings.label.empty()) draw_label(picture, settings.label, label_scale_for(picture.width / 2));
  return picture;
}

}  // namespace zorv
