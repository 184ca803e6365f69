/*
 * Converts one map to a format other programs read and writes it to a file or standard output. The
 * command's callback first turns the setting and seed texts into values in ExportArguments, then
 * calls run_export. That settles the format, refuses options that do not fit it, loads the map,
 * builds the whole output in memory and writes it in one go. Usage errors therefore surface before
 * the map is read, and conversion errors before the output is touched.
 */
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <memory>

#include "export/export.h"
#include "vxl/fort_side.h"
#include "text/printable_name.h"
#include "tool/settings_options.h"
#include "zorv/seeds.hpp"
#include "zorv/settings.hpp"
#include "tool/tool.h"

namespace zorv {

namespace {

const char* const DESCRIPTION =
    "write a map for other programs\n"
    "Writes a map in one of these formats:\n"
    "  vox        a MagicaVoxel world: four 256 x 256 x 64 models placed as one scene,\n"
    "             x = map x, y = 511 - map y, z = height; a palette of at most 255\n"
    "             colours chosen from the map's own\n"
    "  heightmap  a 16-bit grey PNG, one pixel per column: the height of its top solid\n"
    "             voxel (0 = bottom layer, 63 = top) as height x 65535 / 63, rounded\n"
    "  colourmap  an 8-bit RGB PNG of each column's top colour (colormap: the same)\n"
    "  txt        the metadata file a game server reads beside a map (Python\n"
    "             assignments: name from OUT's file name, version, author, description)\n"
    "  glb        binary glTF 2.0 for 3D programs: the exposed voxel faces merged into\n"
    "             quads, with normals and vertex colours, as 16 x 16 chunk nodes;\n"
    "             +Y up: glTF (X, Y, Z) = map (x, height, y), one unit a voxel\n"
    ".vox, .txt and .glb are known from OUT's extension; a .png, or - (standard output),\n"
    "needs --format.";

const char* const EXIT_STATUSES =
    "Exit status: 0 on success, 1 if the map is malformed or cannot be read or\n"
    "OUT cannot be written (nothing is left half-written), 2 on a usage error.";

constexpr int EXIT_OK = 0;

int usage_error(const std::string& message) { return report_usage_error("export", message); }

// The name the .txt gives the map: its own file's, or the map's when the
// .txt goes to standard output ("map" for a map read from standard input).
std::string server_map_name(const ExportArguments& arguments) {
  // The output's name comes first, so exporting a.vxl to b.txt names the map after b.txt; the
  // input's name is used only when the text goes to standard output.
  if (arguments.output != STANDARD_STREAM) return map_name_from_path(arguments.output);
  if (arguments.map != STANDARD_STREAM) return map_name_from_path(arguments.map);
  return "map";
}

}  // namespace

int run_export(const ExportArguments& arguments) {
  std::string format = arguments.format;
  // An explicit --format is never overruled by the extension. Without one, .png stays ambiguous
  // because two formats write PNG, and standard output has no extension to go by.
  if (format.empty()) {
    const std::string extension = extension_of(arguments.output);
    if (arguments.output == STANDARD_STREAM)
      return usage_error("-o - needs --format vox, heightmap, colourmap, txt or glb");
    if (extension == "vox" || extension == "txt" || extension == "glb") format = extension;
    else if (extension == "png")
      return usage_error("a .png output needs --format heightmap or --format colourmap");
    else
      return usage_error("cannot tell the format from '" + arguments.output + "': use --format vox, heightmap, "
                         "colourmap, txt or glb");
  }
  // Done before the checks below, so that they and the choice of exporter need to know only one
  // spelling.
  if (format == "colormap") format = "colourmap";  // the spelling of earlier releases
  if (format != "vox" && format != "heightmap" && format != "colourmap" && format != "txt" && format != "glb")
    return usage_error("--format must be vox, heightmap, colourmap, txt or glb, not '" + format + "'");
  // An option that would have no effect on the chosen format is an error, not silently ignored.
  // These checks need the final format, so they must follow the guess from the extension.
  if (arguments.surface && format != "vox") return usage_error("--surface applies only to --format vox");
  if (arguments.occlusion && format != "glb") return usage_error("--occlusion applies only to --format glb");
  if (arguments.seed && format != "txt") return usage_error("--seed applies only to --format txt");
  if (arguments.extensions && format != "txt") return usage_error("--extensions applies only to --format txt");
  if (!settings_arguments(arguments.settings).empty() && format != "txt")
    return usage_error("the map's settings apply only to --format txt");
  const std::string output_problem = standard_output_problem(arguments.output, format != "txt");
  if (!output_problem.empty()) return usage_error(output_problem);
  // Refuses an output that is also the input, before the map is loaded and long before anything is
  // written.
  const std::string same_file = output_replaces_input_problem(arguments.output, {arguments.map});
  if (!same_file.empty()) return usage_error(same_file);

  VxlMap map;
  uint64_t file_bytes = 0;
  std::string message;
  if (!load_map(arguments.map, map, file_bytes, message)) {
    report_file_error(display_name(arguments.map, "standard input"), message);
    return EXIT_BAD_FILE;
  }
  // A copy, because the arguments are const and the fort's side may be replaced by the one found
  // in the map.
  Options settings = arguments.settings;
  if (format == "txt") {
    // The start regions the .txt lists turn with the fort.
    const std::optional<FortSide> found = find_fort_side(map);
    // The side the user gave wins, then the side found in the map; with neither, the value already
    // in the settings stays.
    if (!arguments.fort_given && found) settings.fort_side = *found;
    // Only a warning: the export goes on with the given side, and the exit status does not change.
    if (arguments.fort_given && found && *found != settings.fort_side)
      report_file_error(display_name(arguments.map, "standard input"),
                        "warning: " + fort_side_disagreement(*found, settings.fort_side));
  }
  // Each branch below fills bytes, but only vox and glb set a summary; for the others it stays
  // empty and nothing is printed for it.
  std::vector<uint8_t> bytes;
  std::string summary;
  if (format == "vox") {
    VoxExport vox = export_vox(map, arguments.surface);
    char text[200];
    // snprintf stops at the size of text, so a long number could shorten the summary but not
    // overrun the buffer.
    std::snprintf(text, sizeof text, "%llu voxels; colour error of the palette over them: mean %.2f, max %.2f (CIELAB dE)\n",
                  static_cast<unsigned long long>(vox.voxels), vox.fit.mean_delta_e, vox.fit.max_delta_e);
    summary = text;
    bytes = std::move(vox.bytes);
  } else if (format == "glb") {
    GlbOptions options;
    options.ambient_occlusion = arguments.occlusion;
    GlbExport glb = export_glb(map_of_vxl(map), options);
    // Tested before write_output, so a mesh too big for the format leaves the output untouched.
    if (glb.too_large) {
      report_file_error(display_name(arguments.output, "standard output"),
                        "cannot write: the mesh's " + std::to_string(glb.triangles) +
                            " triangles make a .glb larger than the 4 GiB the format can hold");
      return EXIT_BAD_FILE;
    }
    summary = std::to_string(glb.faces) + " exposed voxel faces as " + std::to_string(glb.triangles) + " triangles\n";
    bytes = std::move(glb.bytes);
  } else if (format == "heightmap") {
    bytes = heightmap_png(map);
  } else if (format == "colourmap") {
    bytes = colour_map_png(map);
  } else {
    // Only txt can reach this branch, since other names were refused above.
    bytes = server_txt(server_map_name(arguments), arguments.seed, settings, arguments.extensions);
  }
  if (!write_output(arguments.output, bytes)) return EXIT_BAD_FILE;
  // Standard output holds nothing but the export when it is the export.
  std::fputs(summary.c_str(), arguments.output == STANDARD_STREAM ? stderr : stdout);
  return EXIT_OK;
}

void add_export_command(CommandLine& commands) {
  // These three objects are shared with the callback, which runs after this function has returned.
  // The parser writes into them through the references bound below.
  auto arguments = std::make_shared<ExportArguments>();
  auto seed_text = std::make_shared<std::string>();
  auto settings = std::make_shared<SettingTexts>();
  CLI::App& command = commands.add_command("export", DESCRIPTION, [arguments, seed_text, settings] {
    // Settings and seed arrive as plain text and are converted here, once parsing is done, so a
    // bad value is reported as a usage error of this command before run_export starts.
    if (const auto error = read_settings(*settings, arguments->settings)) return usage_error(*error);
    // fort_side holds a value even when --fort was not used, so whether it was given has to be
    // recorded from the text. run_export needs this to choose between the given side and the one
    // found.
    arguments->fort_given = !settings->fort.empty();
    // An empty text counts as no seed, which leaves arguments->seed unset and lets the other
    // formats pass the --seed check.
    if (!seed_text->empty()) {
      const SeedParse parse = parse_seed(*seed_text);
      if (!parse.ok()) return usage_error("--seed: " + parse.error);
      arguments->seed = parse.seed;
    }
    return run_export(*arguments);
  });
  command.footer(EXIT_STATUSES);
  add_map_operand(command, arguments->map, "the map to export; - reads it from standard input");
  // Being required, a missing -o is refused by the parser, so run_export has no case for it.
  command.add_option("-o,--output", arguments->output, "the file to write (required); - is standard output")->required()->type_name("OUT");
  command.add_option("-f,--format", arguments->format, "vox, heightmap, colourmap, txt or glb (default: from OUT's extension)")
      ->type_name("FORMAT");
  command.add_flag("--surface", arguments->surface, "vox: only the voxels with an air neighbour (a lighter file)");
  command.add_flag("--occlusion", arguments->occlusion,
                   "glb: darken the corners of faces beside solid voxels (ambient occlusion, in the colours)");
  command.add_option("--seed", *seed_text, "txt: the seed the map was made from, named in the description")
      ->type_name("SEED");
  command.add_flag("--extensions", arguments->extensions,
                   "txt: also write the seed, the settings and the start regions as Python values in the file's "
                   "extensions, under 'zorv', for server scripts");
  // How the map was made, for the .txt's description and its start regions.
  add_setting_options(command, *settings);
}

}  // namespace zorv
