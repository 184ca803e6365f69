#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "export/export.h"
#include "tool/tool.h"

namespace {

const char* const HELP =
    "Usage: zorvtool export FILE -o OUT [--format vox|heightmap|colormap|txt] [--surface] [--seed N]\n"
    "Writes a map for other programs:\n"
    "  vox        a MagicaVoxel world: four 256 x 256 x 64 models placed as one scene,\n"
    "             x = map x, y = 511 - map y, z = height; a palette of at most 255\n"
    "             colours chosen from the map's own\n"
    "  heightmap  a 16-bit grey PNG, one pixel per column: the height of its top solid\n"
    "             voxel (0 = bottom layer, 63 = top) as height x 65535 / 63, rounded\n"
    "  colormap   an 8-bit RGB PNG of each column's top colour\n"
    "  txt        the metadata file a game server reads beside a map (Python\n"
    "             assignments: name from OUT's file name, version, author, description)\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT  the file to write (required)\n"
    "  --format F        the format; .vox and .txt are known from OUT's extension,\n"
    "                    a .png needs --format heightmap or --format colormap\n"
    "  --surface         vox: only the voxels with an air neighbour (a lighter file)\n"
    "  --seed N          txt: the seed the map was made from, named in the description\n"
    "  -h, --help        print this text\n"
    "\n"
    "Exit status: 0 on success, 1 if the map is malformed or cannot be read or\n"
    "OUT cannot be written (nothing is left half-written), 2 on a usage error.\n";

constexpr int EXIT_OK = 0;

int usage_error(const std::string& message) {
  std::fprintf(stderr, "zorvtool export: %s\nTry 'zorvtool export --help'.\n", message.c_str());
  return EXIT_USAGE;
}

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
    if (extension == "vox" || extension == "txt") format = extension;
    else if (extension == "png")
      return usage_error("a .png output needs --format heightmap or --format colormap");
    else
      return usage_error("cannot tell the format from '" + arguments.output + "': use --format vox, heightmap, "
                         "colormap or txt");
  }
  if (format != "vox" && format != "heightmap" && format != "colormap" && format != "txt")
    return usage_error("--format must be vox, heightmap, colormap or txt, not '" + format + "'");
  if (arguments.surface && format != "vox") return usage_error("--surface applies only to --format vox");
  if (arguments.seed && format != "txt") return usage_error("--seed applies only to --format txt");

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
    zorv::VoxExport vox = zorv::export_vox(map, arguments.surface);
    char text[200];
    std::snprintf(text, sizeof text, "%llu voxels; colour error of the palette over them: mean %.2f, max %.2f (CIELAB dE)\n",
                  static_cast<unsigned long long>(vox.voxels), vox.fit.mean_delta_e, vox.fit.max_delta_e);
    summary = text;
    bytes = std::move(vox.bytes);
  } else if (format == "heightmap") {
    bytes = zorv::heightmap_png(map);
  } else if (format == "colormap") {
    bytes = zorv::colour_map_png(map);
  } else {
    bytes = zorv::server_txt(zorv::map_name_from_path(arguments.output), arguments.seed);
  }
  if (const std::error_code error = zorv::write_file_bytes(arguments.output, bytes)) {
    std::fprintf(stderr, "zorvtool export: %s: %s\n", arguments.output.c_str(), error.message().c_str());
    return EXIT_BAD_FILE;
  }
  std::fputs(summary.c_str(), stdout);
  return EXIT_OK;
}

int export_command(const Words& words) {
  OptionReader options("export", words);
  ExportArguments arguments;
  Words files;
  std::string seed_text;
  while (options.next()) {
    if (!options.is_option()) {
      files.push_back(options.word());
    } else if (options.is("-h", "--help")) {
      std::fputs(HELP, stdout);
      return 0;
    } else if (options.is("-o", "--output")) {
      if (!options.value(arguments.output)) return EXIT_USAGE;
    } else if (options.is(nullptr, "--format")) {
      if (!options.value(arguments.format)) return EXIT_USAGE;
    } else if (options.is(nullptr, "--surface")) {
      if (!options.no_value()) return EXIT_USAGE;
      arguments.surface = true;
    } else if (options.is(nullptr, "--seed")) {
      if (!options.value(seed_text)) return EXIT_USAGE;
      int32_t seed = 0;
      if (!parse_seed(seed_text, seed)) return options.usage_error("--seed must be a whole number, not '" + seed_text + "'");
      arguments.seed = seed;
    } else {
      return options.usage_error("unknown option '" + options.word() + "'");
    }
  }
  if (files.size() != 1) return options.usage_error(files.empty() ? "no FILE given" : "give exactly one FILE");
  if (arguments.output.empty()) return options.usage_error("no output given: use -o OUT");
  arguments.map = files[0];
  return run_export(arguments);
}
