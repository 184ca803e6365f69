#include <cstdio>

#include "picture/picture.h"
#include "tool/tool.h"

namespace {

const char* const HELP =
    "Usage: zorvtool render FILE -o PICTURE.png [--view top|iso] [--scale N]\n"
    "                [--start-regions] [--label TEXT]\n"
    "Draws a preview picture of a map as PNG: a top-down overview (each column's\n"
    "topmost voxel, hill-shaded so that relief shows) or an isometric bird's-eye\n"
    "view cropped to the map.\n"
    "\n"
    "Options:\n"
    "  -o, --output PICTURE.png  the picture to write (required)\n"
    "  --view top|iso            which view (default: top)\n"
    "  --scale N                 draw every pixel as N x N pixels, 1 to 4 (default: 1)\n"
    "  --start-regions           mark the two start regions as zorvgen -d paints them\n"
    "  --label TEXT              write TEXT in the top-left corner\n"
    "  -h, --help                print this text\n"
    "\n"
    "Exit status: 0 on success, 1 if the map is malformed or cannot be read or\n"
    "the picture cannot be written, 2 on a usage error.\n";

bool parse_scale(const std::string& text, int& scale) {
  if (text.size() != 1 || text[0] < '1' || text[0] > '0' + PICTURE_MAX_SCALE) return false;
  scale = text[0] - '0';
  return true;
}

}  // namespace

int render_command(const Words& words) {
  OptionReader options("render", words);
  Words files;
  std::string output, view = "top", scale_text;
  ViewSettings settings;
  while (options.next()) {
    if (!options.is_option()) {
      files.push_back(options.word());
    } else if (options.is("-h", "--help")) {
      std::fputs(HELP, stdout);
      return 0;
    } else if (options.is("-o", "--output")) {
      if (!options.value(output)) return EXIT_USAGE;
    } else if (options.is(nullptr, "--view")) {
      if (!options.value(view)) return EXIT_USAGE;
      if (view != "top" && view != "iso") return options.usage_error("--view must be top or iso, not '" + view + "'");
    } else if (options.is(nullptr, "--scale")) {
      if (!options.value(scale_text)) return EXIT_USAGE;
      if (!parse_scale(scale_text, settings.scale))
        return options.usage_error("--scale must be a whole number from 1 to 4, not '" + scale_text + "'");
    } else if (options.is(nullptr, "--start-regions")) {
      if (!options.no_value()) return EXIT_USAGE;
      settings.start_regions = true;
    } else if (options.is(nullptr, "--label")) {
      if (!options.value(settings.label)) return EXIT_USAGE;
    } else {
      return options.usage_error("unknown option '" + options.word() + "'");
    }
  }
  if (files.size() != 1) return options.usage_error(files.empty() ? "no FILE given" : "give exactly one FILE");
  if (output.empty()) return options.usage_error("no picture given: use -o PICTURE.png");
  VxlMap map;
  uint64_t file_bytes = 0;
  std::string message;
  if (!load_map(files[0], map, file_bytes, message)) {
    std::fprintf(stderr, "zorvtool render: %s: %s\n", files[0].c_str(), message.c_str());
    return EXIT_BAD_FILE;
  }
  settings.iso = view == "iso";
  const Picture picture = picture_of_map(map, settings);
  if (!write_png(picture, output, message)) {
    std::fprintf(stderr, "zorvtool render: %s: %s\n", output.c_str(), message.c_str());
    return EXIT_BAD_FILE;
  }
  return 0;
}
