/*
 * Turns a heightmap PNG or a .vox world into a VXL map. run_import first refuses conflicting
 * options and unsuitable output names, then reads the input whole and chooses the format by its
 * first bytes, not by its name. Each format has its own path, heights with optional colours or a
 * voxel world with optional filling, and both end in one VxlMap. That map is encoded and written
 * as the last step, so an input that fails leaves an existing output file as it was.
 */
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <memory>

#include "export/export.h"
#include "tool/tool.h"

namespace zorv {

namespace {

const char* const DESCRIPTION =
    "make a map from a heightmap or a .vox world\n"
    "Makes a VXL map of 512 x 512 columns of 64 voxels:\n"
    "  from a heightmap: a 512 x 512 grey PNG, 16-bit (height = round(v x 63 / 65535),\n"
    "    the scale export writes) or 8-bit (round(v x 63 / 255)); every column is\n"
    "    solid from the bottom layer up to its height (0 = bottom layer only,\n"
    "    63 = the top layer). Its voxels take the column's colour from COLOURMAP.png\n"
    "    (512 x 512, 8-bit RGB, RGBA or palette) or, without one, a gradient by each\n"
    "    voxel's height: sand, grass, earth, rock, snow. Grey may also come as grey\n"
    "    with alpha, RGB(A) with equal channels or a palette of greys; any alpha must\n"
    "    be fully opaque.\n"
    "  from a .vox: a MagicaVoxel scene of 512 x 512 x 64 voxels, as export writes it\n"
    "    (x = map x, y = 511 - map y, z = height), or any scene of models tiling it.\n"
    "    A world whose every voxel has an air neighbour (export --surface) is hollow:\n"
    "    its columns are filled down to the bottom layer, with a note (--no-fill\n"
    "    keeps it as it is).";

const char* const EXIT_STATUSES =
    "Exit status: 0 on success, 1 if an input is not what it should be or cannot\n"
    "be read or the map cannot be written (nothing is left half-written), 2 on a\n"
    "usage error.";

// Inputs are read whole; a full world as .vox is about 64 MiB.
constexpr uint64_t MAX_INPUT_BYTES = uint64_t(256) << 20;

// Returns the exit status so that a caller can report and leave in one statement.
int bad_file(const std::string& path, const std::string& message) {
  report_file_error(display_name(path, "standard input"), message);
  return EXIT_BAD_FILE;
}

// A file, or standard input for "-".
bool read_input(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  // A named file and standard input are held to the same size limit, but only the standard input
  // path words the "too large" message here.
  if (path != STANDARD_STREAM) return read_input_file(path, MAX_INPUT_BYTES, bytes, error);
  bool too_large = false;
  if (vxl_read_open_file(STDIN_FILENO, MAX_INPUT_BYTES, bytes, error, too_large)) return true;
  // The shift undoes the one in the constant: 256 << 20 bytes is shown as 256 MiB.
  if (too_large) error = "the file is larger than the " + std::to_string(MAX_INPUT_BYTES >> 20) + " MiB allowed here";
  return false;
}

// The size test comes first so that memcmp never reads past the end of a file shorter than the
// signature.
bool starts_with(const std::vector<uint8_t>& bytes, const char* magic, size_t length) {
  return bytes.size() >= length && std::memcmp(bytes.data(), magic, length) == 0;
}

}  // namespace

int run_import(const ImportArguments& arguments) {
  if (arguments.fill && arguments.no_fill) return report_usage_error("import", "give --fill or --no-fill, not both");
  // Reading the map input would use the stream up and leave nothing for the colours.
  if (arguments.input == STANDARD_STREAM && arguments.colours == STANDARD_STREAM)
    return report_usage_error("import", "standard input (-) can be read only once");
  // Each later check runs only if the earlier ones found nothing, so one problem is reported at a
  // time. All come before any reading, so a bad output name is refused without waiting for the
  // input.
  std::string name_problem = map_name_problem(arguments.output);
  if (name_problem.empty()) name_problem = standard_output_problem(arguments.output, true);
  if (name_problem.empty())
    name_problem = output_replaces_input_problem(arguments.output, {arguments.input, arguments.colours});
  if (!name_problem.empty()) return report_usage_error("import", name_problem);
  std::vector<uint8_t> input;
  std::string error;
  if (!read_input(arguments.input, input, error))
    return bad_file(arguments.input, "cannot read: " + error);
  VxlMap map;
  if (starts_with(input, "\x89PNG\r\n\x1a\n", 8)) {
    // This can be refused only now, since the format is not known until the input has been read.
    if (arguments.fill || arguments.no_fill)
      return report_usage_error("import", "--fill and --no-fill go with a .vox, not a heightmap");
    std::vector<uint8_t> heights;
    if (!read_heightmap_png(input, heights, error)) return bad_file(arguments.input, error);
    std::vector<uint32_t> colours;
    // The colour file is opened only once the heightmap has decoded, so a fault in the heightmap
    // is the one reported when both are bad.
    if (!arguments.colours.empty()) {
      std::vector<uint8_t> colour_file;
      if (!read_input(arguments.colours, colour_file, error))
        return bad_file(arguments.colours, "cannot read: " + error);
      if (!read_colour_map_png(colour_file, colours, error)) return bad_file(arguments.colours, error);
    }
    // A null pointer, not an empty list, tells map_from_heights that no colours were given, and so
    // that the height gradient is wanted.
    map = map_from_heights(heights, arguments.colours.empty() ? nullptr : &colours);
  } else if (starts_with(input, "VOX ", 4)) {
    if (!arguments.colours.empty()) {
      return report_usage_error("import", "--colours goes with a heightmap, not a .vox");
    }
    VoxWorld world;
    // At most one of the two flags is set here, as the pair was refused at the start; with
    // neither, only a hollow world is filled.
    const FillDown fill = arguments.fill ? FillDown::always : arguments.no_fill ? FillDown::never : FillDown::when_surface;
    int filled = 0;
    // map_from_vox runs only on a world that read_vox accepted; either one leaves its reason in
    // error.
    if (!read_vox(input, world, error) || !map_from_vox(world, map, error, fill, &filled))
      return bad_file(arguments.input, error);
    // Filling that nobody asked for is announced; with --fill it was requested, so nothing is
    // said. The note goes to standard error, so it cannot mix with a map written to standard
    // output, and the import carries on.
    if (fill == FillDown::when_surface && filled > 0)
      report_file_error(arguments.input, "note: every voxel has an air neighbour (a --surface export): " +
                                             std::to_string(filled) +
                                             " columns filled down to the bottom layer (--no-fill keeps them hollow)");
  } else {
    return bad_file(arguments.input, "neither a PNG heightmap nor a .vox file");
  }
  // write_output has already reported a failure, so only the status is left to return.
  return write_output(arguments.output, encode_imported_map(map)) ? 0 : EXIT_BAD_FILE;
}

// The command's lambda shares ownership of the arguments, which the options below fill during
// parsing.
void add_import_command(CommandLine& commands) {
  auto arguments = std::make_shared<ImportArguments>();
  CLI::App& command =
      commands.add_command("import", DESCRIPTION, [arguments] { return run_import(*arguments); });
  command.footer(EXIT_STATUSES);
  command.add_option("FILE", arguments->input, "a heightmap PNG or a .vox world; - reads it from standard input")
      ->required()
      ->type_name("FILE");
  command.add_option("-o,--output", arguments->output, "the map to write (required); - is standard output")->required()->type_name("MAP.vxl");
  command.add_option("--colours,--colors", arguments->colours,
                     "the colour of each column, for a heightmap; - reads it from standard input")
      ->type_name("COLOURMAP.png");
  // --fill and --no-fill are not tied together in the parser; run_import checks for the pair.
  command.add_flag("--fill", arguments->fill,
                   ".vox: make every column solid from its lowest voxel down to the bottom layer (the default "
                   "for a world whose every voxel has an air neighbour, as export --surface writes)");
  command.add_flag("--no-fill", arguments->no_fill, ".vox: keep the world's voxels as they are, even a hollow one");
}

}  // namespace zorv
