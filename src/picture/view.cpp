/*
 * Turns a map and its view settings into one finished picture. The chosen view is rendered and
 * enlarged first, then start regions, height legend and label are added in that order.
 */
#include "picture/picture.h"
#include "vxl/fort_side.h"

namespace zorv {

namespace {

// A full-size map file tells its fort's side by where its curtain wall stands.
FortSide start_region_side(const VxlMap& map, std::optional<FortSide> given) {
  if (given) return *given;
  const bool full_size = map.size_x == VXL_DEFAULT_SIZE && map.size_y == VXL_DEFAULT_SIZE;
  // Other sizes are not searched, and a full-size map whose side is not found also counts as east.
  return full_size ? find_fort_side(map).value_or(FortSide::east) : FortSide::east;
}

}  // namespace

Picture picture_of_map(const VxlMap& map, const ViewSettings& settings) {
  ColumnPlacement placement;
  placement.iso = settings.view == View::iso;
  placement.scale = settings.scale;
  // The iso renderer also fills placement.crop, which draw_start_regions later needs to find a
  // column's pixel, so rendering must come first.
  Picture scene = settings.view == View::iso      ? render_iso_view(map, &placement.crop)
                  : settings.view == View::height ? render_height_view(map)
                                                  : render_top_view(map);
  Picture picture = scale_picture(scene, settings.scale);
  // Over the scene, so that nothing in it hides them.
  if (settings.start_regions) draw_start_regions(picture, map, placement, start_region_side(map, settings.side));
  // Added after the start regions, whose key is placed by the size of the picture it is given.
  if (settings.view == View::height && settings.legend)
    picture = with_height_legend(picture, settings.scale, settings.scale);
  if (!settings.label.empty()) draw_label(picture, settings.label);
  return picture;
}

// Names must match exactly; for an unknown one view keeps its value.
bool view_from_name(const std::string& name, View& view) {
  if (name == "top") view = View::top;
  else if (name == "iso") view = View::iso;
  else if (name == "height") view = View::height;
  else return false;
  return true;
}

}  // namespace zorv
