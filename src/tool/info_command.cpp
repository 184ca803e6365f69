/*
 * Prints the figures of one map, as text or as a single JSON object. run_info loads the map
 * together with the bytes it came from, because the size and the SHA-256 describe the file as read
 * while the statistics and the fort's side come from the decoded map. Both printers receive the
 * same values, so a figure added to one has to be added to the other by hand. Output is checked
 * once, after the last line.
 */
#include <cstdio>
#include <memory>
#include <optional>

#include "survey/survey.h"
#include "text/printable_name.h"
#include "tool/tool.h"
#include "vxl/fort_side.h"
#include "vxl/vxl_stats.h"

namespace zorv {

namespace {

const char* const DESCRIPTION =
    "sizes, spans, colours and column heights of a map\n"
    "Prints the size of a map file, its SHA-256, its spans, stored and distinct\n"
    "colours, the count of solid voxels and a histogram of column heights (how many\n"
    "voxels a column's topmost solid voxel stands above the bottom layer), and the\n"
    "side the fort stands on, found from its curtain wall (\"not found\" for a map\n"
    "without it).";

const char* const EXIT_STATUSES =
    "Exit status: 0 on success, 1 if the map is malformed or cannot be read,\n"
    "2 on a usage error.";

struct InfoOptions {
  std::string file;
  bool json = false;
};

// "east", ... or "not found".
std::string fort_text(std::optional<FortSide> fort) { return fort ? fort_side_name(*fort) : "not found"; }

// The path is passed through printable_name for display; print_json gives the unchanged path to
// json_string instead.
void print_text(const std::string& path, uint64_t file_bytes, const std::string& sha256, const VxlStats& stats,
                std::optional<FortSide> fort) {
  std::printf("file: %s\n", printable_name(path).c_str());
  // %llu needs exactly unsigned long long, while uint64_t is unsigned long on some platforms,
  // hence the casts here and below.
  std::printf("size: %llu bytes\n", static_cast<unsigned long long>(file_bytes));
  std::printf("sha256: %s\n", sha256.c_str());
  // The dimensions are constants because load_map_bytes decodes maps of this size only.
  std::printf("columns: %llu (%d x %d)\n", static_cast<unsigned long long>(stats.columns), VXL_DEFAULT_SIZE,
              VXL_DEFAULT_SIZE);
  std::printf("spans: %llu\n", static_cast<unsigned long long>(stats.spans));
  std::printf("stored colours: %llu\n", static_cast<unsigned long long>(stats.stored_colours));
  std::printf("distinct colours: %llu\n", static_cast<unsigned long long>(stats.distinct_colours));
  std::printf("solid voxels: %llu\n", static_cast<unsigned long long>(stats.solid_voxels));
  std::printf("empty columns: %llu\n", static_cast<unsigned long long>(stats.empty_columns));
  std::printf("fort: %s\n", fort_text(fort).c_str());
  std::printf("column heights (height: columns):\n");
  // Heights that no column has are left out to keep the list short; the number in front tells
  // which height a line is for.
  for (int height = 0; height < VXL_HEIGHT; ++height)
    if (stats.height_histogram[height])
      std::printf("  %2d: %llu\n", height, static_cast<unsigned long long>(stats.height_histogram[height]));
}

void print_json(const std::string& path, uint64_t file_bytes, const std::string& sha256, const VxlStats& stats,
                std::optional<FortSide> fort) {
  // The arguments must keep the order of the placeholders. file and fort have no quotes in the
  // format because json_string supplies them, which also lets a missing fort appear as a bare
  // null; the hash is hex digits and needs no escaping. The temporary strings behind c_str() live
  // until the printf call ends.
  std::printf(
      "{\"file\": %s, \"size_bytes\": %llu, \"sha256\": \"%s\", \"size_x\": %d, \"size_y\": %d, \"columns\": %llu, "
      "\"spans\": %llu, \"stored_colours\": %llu, \"distinct_colours\": %llu, \"solid_voxels\": %llu, "
      "\"empty_columns\": %llu, \"fort\": %s, \"height_histogram\": [",
      json_string(path).c_str(), static_cast<unsigned long long>(file_bytes), sha256.c_str(), VXL_DEFAULT_SIZE, VXL_DEFAULT_SIZE,
      static_cast<unsigned long long>(stats.columns), static_cast<unsigned long long>(stats.spans),
      static_cast<unsigned long long>(stats.stored_colours), static_cast<unsigned long long>(stats.distinct_colours),
      static_cast<unsigned long long>(stats.solid_voxels), static_cast<unsigned long long>(stats.empty_columns),
      fort ? json_string(fort_side_name(*fort)).c_str() : "null");
  // Zeros are printed too, so that an entry's position in the array is its height. The separator
  // goes before every entry but the first: counts 3, 0, 5 come out as "3, 0, 5".
  for (int height = 0; height < VXL_HEIGHT; ++height)
    std::printf("%s%llu", height ? ", " : "", static_cast<unsigned long long>(stats.height_histogram[height]));
  std::printf("]}\n");
}

int run_info(const InfoOptions& options) {
  VxlMap map;
  std::vector<uint8_t> bytes;
  std::string message;
  // Nothing has been printed yet, so a map that fails to load leaves standard output empty.
  if (!load_map_bytes(options.file, map, bytes, message)) {
    report_file_error(display_name(options.file, "standard input"), message);
    return EXIT_BAD_FILE;
  }
  const VxlStats stats = vxl_stats(map);
  const std::optional<FortSide> fort = find_fort_side(map);
  // Taken over the file's bytes, not the decoded map, so it agrees with what a checksum tool gives
  // for the same file.
  const std::string sha256 = sha256_hex(bytes);
  if (options.json)
    print_json(options.file, bytes.size(), sha256, stats, fort);
  else
    print_text(options.file, bytes.size(), sha256, stats, fort);
  // printf only fills a buffer, so a full disk or a closed pipe may not show until this flush.
  return standard_output_written() ? 0 : EXIT_BAD_FILE;
}

}  // namespace

// The lambda shares ownership of the options, so the fields bound below are still there when
// parsing fills them.
void add_info_command(CommandLine& commands) {
  auto options = std::make_shared<InfoOptions>();
  CLI::App& info = commands.add_command("info", DESCRIPTION, [options] { return run_info(*options); });
  info.footer(EXIT_STATUSES);
  info.add_flag("-j,--json", options->json, "print the same as one JSON object");
  add_map_operand(info, options->file, "the map; - reads it from standard input");
}

}  // namespace zorv
