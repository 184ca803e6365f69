/*
 * Turns one VXL map into one PNG: the command's parameters are bound to a shared options object,
 * and the run step checks them, loads the map, draws it and writes the result. Names and the label
 * text are checked before the map is opened, so a usage error costs no decoding and reads nothing
 * from standard input. Usage errors give status 2, while load and write failures give 1.
 */
#include <memory>

#include "picture/font_text.h"
#include "picture/picture.h"
#include "tool/tool.h"

namespace zorv {

namespace {

const char* const DESCRIPTION =
    "a top-down, height or isometric preview picture of a map\n"
    "Draws a preview picture of a map as PNG: a top-down overview (each column's\n"
    "topmost voxel, hill-shaded so that relief shows), a height view (each column\n"
    "tinted by its height through a hypsometric ramp, water in blue, hill-shaded,\n"
    "with a legend of the heights, a scale bar and a compass below it) or an\n"
    "isometric bird's-eye view cropped to the map.";

const char* const EXIT_STATUSES =
    "Exit status: 0 on success, 1 if the map is malformed or cannot be read or\n"
    "the picture cannot be written, 2 on a usage error.";

struct RenderOptions {
  std::string file;
  std::string output;
  std::string view = "top";
  int scale = 1;
  std::string format;  // empty: from the picture's name
  ViewSettings settings;
};

int run_render(const RenderOptions& options) {
  // The format's value goes no further than this: a non-empty one lets the output have a name that
  // does not end in .png.
  const std::string problem = picture_name_problem(options.output, !options.format.empty());
  if (!problem.empty()) return report_usage_error("render", problem);
  // Must come before the load and the write, since writing over the input would destroy the map
  // being pictured.
  const std::string same_file = output_replaces_input_problem(options.output, {options.file});
  if (!same_file.empty()) return report_usage_error("render", same_file);
  if (!is_valid_utf8(options.settings.label)) return report_usage_error("render", "--label: the text is not valid UTF-8");
  VxlMap map;
  uint64_t file_bytes = 0;
  std::string message;
  if (!load_map(options.file, map, file_bytes, message)) {
    report_file_error(display_name(options.file, "standard input"), message);
    return EXIT_BAD_FILE;
  }
  // The parsed options are const, so the view and scale, which are parsed into fields of their
  // own, are merged into a copy. The name needs no test here because the option's check has
  // already limited it to top, height or iso.
  ViewSettings settings = options.settings;
  view_from_name(options.view, settings.view);
  settings.scale = options.scale;
  const Picture picture = picture_of_map(map, settings);
  // No message is printed here on failure because write_picture_output reports its own.
  return write_picture_output(picture, options.output) ? 0 : EXIT_BAD_FILE;
}


CLI::Validator whole_number_up_to_max_scale() {
  // The return type is spelled out because the two returns differ: a string literal and a
  // std::string.
  return CLI::Validator(
      [](const std::string& text) -> std::string {
        // Compares a single character, so the maximum must stay a single digit. With a maximum of
        // 4, "3" passes, while "0", "5", "02" and "+2" are refused.
        if (text.size() == 1 && text[0] >= '1' && text[0] <= '0' + PICTURE_MAX_SCALE) return "";
        return "must be a whole number from 1 to " + std::to_string(PICTURE_MAX_SCALE) + ", not '" + text + "'";
      },
      "");
}

}  // namespace

void add_render_command(CommandLine& commands) {
  // Parsing happens after this function has returned, and the options below write straight into
  // this object. The run lambda's copy of the pointer keeps it alive until then.
  auto options = std::make_shared<RenderOptions>();
  CLI::App& render = commands.add_command("render", DESCRIPTION, [options] { return run_render(*options); });
  render.footer(EXIT_STATUSES);
  add_map_operand(render, options->file, "the map; - reads it from standard input");
  render.add_option("-o,--output", options->output, "the picture to write (required); - is standard output")
      ->required()
      ->type_name("PICTURE.png");
  render.add_option("-v,--view", options->view, "which view: top (the default), height or iso")
      ->type_name("top|height|iso")
      ->check(one_of_views());
  // A callback is used because the flag is negative: giving it clears a setting, where a bound
  // bool would be set.
  render.add_flag("--no-legend", [options](std::int64_t) { options->settings.legend = false; },
                  "the height view without its legend strip");
  render.add_option("-s,--scale", options->scale, "draw every pixel as N x N pixels, 1 to 4 (default: 1)")
      ->type_name("N")
      ->check(whole_number_up_to_max_scale());
  render.add_flag("--start-regions", options->settings.start_regions,
                  "outline the two start regions (the columns zorvgen -d paints) in bold, with a key");
  render.add_option("--label", options->settings.label,
                    "write TEXT (UTF-8, any language) in the picture's top-left corner; too long, it is cut at its end")
      ->type_name("TEXT");
  render.add_option("-f,--format", options->format, "the picture's format, whatever its name: png")
      ->type_name("png")
      ->check(png_format_only());
}

}  // namespace zorv
