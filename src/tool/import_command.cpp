#include <cstdio>
#include <cstring>

#include "export/export.h"
#include "tool/tool.h"

namespace {

const char* const HELP =
    "Usage: zorvtool import HEIGHTMAP.png [--colors COLORMAP.png] -o MAP.vxl\n"
    "       zorvtool import WORLD.vox -o MAP.vxl\n"
    "Makes a VXL map of 512 x 512 columns of 64 voxels:\n"
    "  from a heightmap: a 512 x 512 grey PNG, 16-bit (height = round(v x 63 / 65535),\n"
    "    the scale export writes) or 8-bit (round(v x 63 / 255)); every column is\n"
    "    solid from the bottom layer up to its height (0 = bottom layer only,\n"
    "    63 = the top layer). Its voxels take the column's colour from COLORMAP.png\n"
    "    (512 x 512, 8-bit RGB) or, without one, a gradient by each voxel's height:\n"
    "    sand, grass, earth, rock, snow.\n"
    "  from a .vox: a MagicaVoxel scene of 512 x 512 x 64 voxels, as export writes it\n"
    "    (x = map x, y = 511 - map y, z = height), or any scene of models tiling it.\n"
    "\n"
    "Options:\n"
    "  -o, --output MAP.vxl    the map to write (required)\n"
    "  --colors COLORMAP.png   the colour of each column, for a heightmap\n"
    "  -h, --help              print this text\n"
    "\n"
    "Exit status: 0 on success, 1 if an input is not what it should be or cannot\n"
    "be read or the map cannot be written (nothing is left half-written), 2 on a\n"
    "usage error.\n";

// Inputs are read whole; a full world as .vox is about 64 MiB.
constexpr uint64_t MAX_INPUT_BYTES = uint64_t(256) << 20;

int bad_file(const std::string& path, const std::string& message) {
  std::fprintf(stderr, "zorvtool import: %s: %s\n", path.c_str(), message.c_str());
  return EXIT_BAD_FILE;
}

bool starts_with(const std::vector<uint8_t>& bytes, const char* magic, size_t length) {
  return bytes.size() >= length && std::memcmp(bytes.data(), magic, length) == 0;
}

}  // namespace

int run_import(const ImportArguments& arguments) {
  std::vector<uint8_t> input;
  std::string error;
  if (!zorv::read_input_file(arguments.input, MAX_INPUT_BYTES, input, error))
    return bad_file(arguments.input, "cannot read: " + error);
  VxlMap map;
  if (starts_with(input, "\x89PNG\r\n\x1a\n", 8)) {
    std::vector<uint8_t> heights;
    if (!zorv::read_heightmap_png(input, heights, error)) return bad_file(arguments.input, error);
    std::vector<uint32_t> colours;
    if (!arguments.colours.empty()) {
      std::vector<uint8_t> colour_file;
      if (!zorv::read_input_file(arguments.colours, MAX_INPUT_BYTES, colour_file, error))
        return bad_file(arguments.colours, "cannot read: " + error);
      if (!zorv::read_colour_map_png(colour_file, colours, error)) return bad_file(arguments.colours, error);
    }
    map = zorv::map_from_heights(heights, arguments.colours.empty() ? nullptr : &colours);
  } else if (starts_with(input, "VOX ", 4)) {
    if (!arguments.colours.empty()) {
      std::fprintf(stderr, "zorvtool import: --colors goes with a heightmap, not a .vox\n"
                           "Try 'zorvtool import --help'.\n");
      return EXIT_USAGE;
    }
    zorv::VoxWorld world;
    if (!zorv::read_vox(input, world, error) || !zorv::map_from_vox(world, map, error))
      return bad_file(arguments.input, error);
  } else {
    return bad_file(arguments.input, "neither a PNG heightmap nor a .vox file");
  }
  if (const std::error_code write_error = zorv::write_file_bytes(arguments.output, zorv::encode_imported_map(map)))
    return bad_file(arguments.output, write_error.message());
  return 0;
}

int import_command(const Words& words) {
  OptionReader options("import", words);
  ImportArguments arguments;
  Words files;
  while (options.next()) {
    if (!options.is_option()) {
      files.push_back(options.word());
    } else if (options.is("-h", "--help")) {
      std::fputs(HELP, stdout);
      return 0;
    } else if (options.is("-o", "--output")) {
      if (!options.value(arguments.output)) return EXIT_USAGE;
    } else if (options.is(nullptr, "--colors")) {
      if (!options.value(arguments.colours)) return EXIT_USAGE;
    } else {
      return options.usage_error("unknown option '" + options.word() + "'");
    }
  }
  if (files.size() != 1) return options.usage_error(files.empty() ? "no FILE given" : "give exactly one FILE");
  if (arguments.output.empty()) return options.usage_error("no map given: use -o MAP.vxl");
  arguments.input = files[0];
  return run_import(arguments);
}
