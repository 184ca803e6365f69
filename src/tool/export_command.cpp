#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <memory>

#include "export/export.h"
#include "tool/settings_options.h"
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
    "  colormap   an 8-bit RGB PNG of each column's top colour\n"
    "  txt        the metadata file a game server reads beside a map (Python\n"
    "             assignments: name from OUT's file name, version, author, description)\n"
    "  glb        binary glTF 2.0 for 3D programs: the exposed voxel faces merged into\n"
    "             quads, with normals and vertex colours, as 16 x 16 chunk nodes;\n"
    "             +Y up: glTF (X, Y, Z) = map (x, height, y), one unit a voxel\n"
    ".vox, .txt and .glb are known from OUT's extension; a .png needs --format.";

const char* const EXIT_STATUSES =
    "Exit status: 0 on success, 1 if the map is malformed or cannot be read or\n"
    "OUT cannot be written (nothing is left half-written), 2 on a usage error.";

constexpr int EXIT_OK = 0;

int usage_error(const std::string& message) { return report_usage_error("export", message); }

std::string extension_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}


bool parse_seed(const std::string& text, int32_t& seed) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < INT32_MIN || value > int64_t(UINT32_MAX)) return false;
  seed = static_cast<int32_t>(static_cast<uint32_t>(value));  // wraps as zorvgen's -s does
  return true;
}

}  // namespace

int run_export(const ExportArguments& arguments) {
  std::string format = arguments.format;
  if (format.empty()) {
    const std::string extension = extension_of(arguments.output);
    if (extension == "vox" || extension == "txt" || extension == "glb") format = extension;
    else if (extension == "png")
      return usage_error("a .png output needs --format heightmap or --format colormap");
    else
      return usage_error("cannot tell the format from '" + arguments.output + "': use --format vox, heightmap, "
                         "colormap, txt or glb");
  }
  if (format != "vox" && format != "heightmap" && format != "colormap" && format != "txt" && format != "glb")
    return usage_error("--format must be vox, heightmap, colormap, txt or glb, not '" + format + "'");
  if (arguments.surface && format != "vox") return usage_error("--surface applies only to --format vox");
  if (arguments.occlusion && format != "glb") return usage_error("--occlusion applies only to --format glb");
  if (arguments.seed && format != "txt") return usage_error("--seed applies only to --format txt");
  if (!settings_arguments(arguments.settings).empty() && format != "txt")
    return usage_error("the map's settings apply only to --format txt");

  VxlMap map;
  uint64_t file_bytes = 0;
  std::string message;
  if (!load_map(arguments.map, map, file_bytes, message)) {
    std::fprintf(stderr, "zorvtool export: %s: %s\n", arguments.map.c_str(), message.c_str());
    return EXIT_BAD_FILE;
  }
  std::vector<uint8_t> bytes;
  std::string summary;
  if (format == "vox") {
    VoxExport vox = export_vox(map, arguments.surface);
    char text[200];
    std::snprintf(text, sizeof text, "%llu voxels; colour error of the palette over them: mean %.2f, max %.2f (CIELAB dE)\n",
                  static_cast<unsigned long long>(vox.voxels), vox.fit.mean_delta_e, vox.fit.max_delta_e);
    summary = text;
    bytes = std::move(vox.bytes);
  } else if (format == "glb") {
    GlbOptions options;
    options.ambient_occlusion = arguments.occlusion;
    GlbExport glb = export_glb(map_of_vxl(map), options);
    summary = std::to_string(glb.faces) + " exposed voxel faces as " + std::to_string(glb.triangles) + " triangles\n";
    bytes = std::move(glb.bytes);
  } else if (format == "heightmap") {
    bytes = heightmap_png(map);
  } else if (format == "colormap") {
    bytes = colour_map_png(map);
  } else {
    bytes = server_txt(map_name_from_path(arguments.output), arguments.seed, arguments.settings);
  }
  if (const std::error_code error = write_file_bytes(arguments.output, bytes)) {
    report_file_error(arguments.output, "cannot write: " + error.message());
    return EXIT_BAD_FILE;
  }
  std::fputs(summary.c_str(), stdout);
  return EXIT_OK;
}

void add_export_command(CommandLine& commands) {
  auto arguments = std::make_shared<ExportArguments>();
  auto seed_text = std::make_shared<std::string>();
  auto settings = std::make_shared<SettingTexts>();
  CLI::App& command = commands.add_command("export", DESCRIPTION, [arguments, seed_text, settings] {
    if (const auto error = read_settings(*settings, arguments->settings)) return usage_error(*error);
    if (!seed_text->empty()) {
      int32_t seed = 0;
      if (!parse_seed(*seed_text, seed)) return usage_error("--seed must be a whole number, not '" + *seed_text + "'");
      arguments->seed = seed;
    }
    return run_export(*arguments);
  });
  command.footer(EXIT_STATUSES);
  add_map_operand(command, arguments->map, "the map to export; - reads it from standard input");
  command.add_option("-o,--output", arguments->output, "the file to write (required)")->required()->type_name("OUT");
  command.add_option("-f,--format", arguments->format, "vox, heightmap, colormap, txt or glb (default: from OUT's extension)")
      ->type_name("FORMAT");
  command.add_flag("--surface", arguments->surface, "vox: only the voxels with an air neighbour (a lighter file)");
  command.add_flag("--occlusion", arguments->occlusion,
                   "glb: darken the corners of faces beside solid voxels (ambient occlusion, in the colours)");
  command.add_option("--seed", *seed_text, "txt: the seed the map was made from, named in the description")
      ->type_name("SEED");
  // How the map was made, for the .txt's description and its start regions.
  add_setting_options(command, *settings);
}

}  // namespace zorv
