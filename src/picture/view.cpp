#include "picture/picture.h"

namespace zorv {

Picture picture_of_map(const VxlMap& map, const ViewSettings& settings) {
  ColumnPlacement placement;
  placement.iso = settings.view == View::iso;
  placement.scale = settings.scale;
  Picture scene = settings.view == View::iso      ? render_iso_view(map, &placement.crop)
                  : settings.view == View::height ? render_height_view(map)
                                                  : render_top_view(map);
  Picture picture = scale_picture(scene, settings.scale);
  // Over the scene, so that nothing in it hides them.
  if (settings.start_regions) draw_start_regions(picture, map, placement, settings.side);
  if (settings.view == View::height && settings.legend)
    picture = with_height_legend(picture, settings.scale, settings.scale);
  if (!settings.label.empty()) draw_label(picture, settings.label);
  return picture;
}

bool view_from_name(const std::string& name, View& view) {
  if (name == "top") view = View::top;
  else if (name == "iso") view = View::iso;
  else if (name == "height") view = View::height;
  else return false;
  return true;
}

}  // namespace zorv
