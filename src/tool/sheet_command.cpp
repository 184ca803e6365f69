#include <cmath>
#include <cstdio>

#include "batch/batch.h"
#include "batch/map_pictures.h"
#include "picture/picture.h"
#include "tool/tool.h"

namespace {

const char* const HELP =
    "Usage: zorvtool sheet FILE... -o SHEET.png [OPTIONS]\n"
    "       zorvtool sheet --seeds SEEDS -o SHEET.png [OPTIONS]\n"
    "Draws a contact sheet: a grid of thumbnails of maps, each labelled with its\n"
    "file name or seed. Files are decoded; seeds are generated in memory. A file\n"
    "that cannot be read or is malformed becomes a red tile showing why.\n"
    "SEEDS as for 'zorvtool generate': 1-100, 7,42,-5, -10--1.\n"
    "\n"
    "Options:\n"
    "  -o, --output SHEET.png  the picture to write (required)\n"
    "  --seeds SEEDS           maps of these seeds (after any FILEs)\n"
    "  --view top|iso          which view (default: top)\n"
    "  --columns N             tiles per row, 1 to 256 (default: a square grid)\n"
    "  --tile PIXELS           each tile's width and height, 32 to 1024 (default: 256)\n"
    "  --start-regions         mark the two start regions\n"
    "  -j, --jobs N            seeds made at once (default: the CPUs this process may use)\n"
    "  -q, --quiet             no progress on standard error\n"
    "  -h, --help              print this text\n"
    "\n"
    "The sheet is columns x PIXELS wide and rows x PIXELS high.\n"
    "\n";

// A sheet is held in memory whole: past this it is refused before any map is made.
constexpr double MOST_SHEET_PIXELS = 64.0 * 1024 * 1024;

struct SheetRequest {
  Words files;
  Words seed_words;
  std::string output;
  zorv::SeedPictureSettings pictures;
  int columns = 0;  // 0: square
  int jobs = 0;
  bool quiet = false;
};

SheetTile file_tile(const std::string& path, const SheetRequest& request) {
  SheetTile tile;
  tile.label = path;
  VxlMap map;
  uint64_t file_bytes = 0;
  if (!load_map(path, map, file_bytes, tile.error)) return tile;
  tile.picture = fit_picture(picture_of_map(map, request.pictures.view), request.pictures.tile - 2,
                             request.pictures.tile - 2);
  return tile;
}

int run_sheet(const SheetRequest& request, const zorv::SeedList& seeds, int columns) {
  std::vector<SheetTile> tiles;
  bool all_good = true;
  for (const std::string& file : request.files) {
    tiles.push_back(file_tile(file, request));
    if (!tiles.back().error.empty()) {
      std::fprintf(stderr, "zorvtool sheet: %s: %s\n", file.c_str(), tiles.back().error.c_str());
      all_good = false;
    }
  }
  if (!seeds.empty()) {
    const size_t first_seed_tile = tiles.size();
    tiles.resize(tiles.size() + seeds.size());
    std::vector<SheetTile> seed_tiles(seeds.size());
    zorv::BatchSettings batch;
    batch.command = "sheet";
    batch.jobs = request.jobs;
    batch.quiet = request.quiet;
    zorv::stop_batches_on_interrupt();
    const zorv::BatchSummary summary = zorv::run_batch(
        seeds, batch, [&] { return zorv::seed_tile_worker(request.pictures, seed_tiles); });
    if (summary.stopped) {
      std::fprintf(stderr, "zorvtool sheet: %s; no sheet written\n", zorv::batch_summary_text(summary, batch.unit).c_str());
      return interrupted_exit_status();
    }
    all_good = all_good && summary.ok();
    std::move(seed_tiles.begin(), seed_tiles.end(), tiles.begin() + static_cast<long>(first_seed_tile));
  }
  std::string message;
  if (!write_png(compose_sheet(tiles, columns, request.pictures.tile), request.output, message)) {
    std::fprintf(stderr, "zorvtool sheet: %s: %s\n", request.output.c_str(), message.c_str());
    return EXIT_BAD_FILE;
  }
  return all_good ? 0 : EXIT_BAD_FILE;
}

}  // namespace

int sheet_command(const Words& words) {
  OptionReader options("sheet", words);
  SheetRequest request;
  std::string value, view = "top";
  while (options.next()) {
    if (!options.is_option()) {
      request.files.push_back(options.word());
    } else if (options.is("-h", "--help")) {
      std::fputs(HELP, stdout);
      std::fputs(BATCH_EXIT_STATUSES, stdout);
      return 0;
    } else if (options.is("-o", "--output")) {
      if (!options.value(request.output)) return EXIT_USAGE;
    } else if (options.is(nullptr, "--seeds")) {
      if (!options.value(value)) return EXIT_USAGE;
      request.seed_words.push_back(value);
    } else if (options.is(nullptr, "--view")) {
      if (!options.value(view)) return EXIT_USAGE;
      if (view != "top" && view != "iso") return options.usage_error("--view must be top or iso, not '" + view + "'");
      request.pictures.view.iso = view == "iso";
    } else if (options.is(nullptr, "--columns")) {
      if (!options.value(value)) return EXIT_USAGE;
      if (!parse_count(value, 1, 256, request.columns))
        return options.usage_error("--columns must be a whole number from 1 to 256, not '" + value + "'");
    } else if (options.is(nullptr, "--tile")) {
      if (!options.value(value)) return EXIT_USAGE;
      if (!parse_count(value, 32, 1024, request.pictures.tile))
        return options.usage_error("--tile must be a whole number of pixels from 32 to 1024, not '" + value + "'");
    } else if (options.is(nullptr, "--start-regions")) {
      if (!options.no_value()) return EXIT_USAGE;
      request.pictures.view.start_regions = true;
    } else if (options.is("-j", "--jobs")) {
      if (!options.value(value)) return EXIT_USAGE;
      if (!parse_job_count(value, request.jobs))
        return options.usage_error("--jobs must be a whole number from 1 to 1024, not '" + value + "'");
    } else if (options.is("-q", "--quiet")) {
      if (!options.no_value()) return EXIT_USAGE;
      request.quiet = true;
    } else {
      return options.usage_error("unknown option '" + options.word() + "'");
    }
  }
  zorv::SeedList seeds;
  if (!request.seed_words.empty()) {
    const zorv::SeedListParse parse = zorv::parse_seed_list(request.seed_words);
    if (!parse.ok()) return options.usage_error("--seeds: " + parse.error);
    seeds = parse.seeds;
  }
  if (request.files.empty() && seeds.empty()) return options.usage_error("no FILE given, and no --seeds");
  if (request.output.empty()) return options.usage_error("no sheet given: use -o SHEET.png");
  const double count = static_cast<double>(request.files.size()) + static_cast<double>(seeds.size());
  const int columns = request.columns ? request.columns : std::max(1, static_cast<int>(std::ceil(std::sqrt(count))));
  const double shown_columns = std::min<double>(columns, count);
  const double pixels = shown_columns * std::ceil(count / shown_columns) * request.pictures.tile * request.pictures.tile;
  if (pixels > MOST_SHEET_PIXELS)
    return options.usage_error("the sheet would have " + std::to_string(static_cast<long long>(pixels)) +
                               " pixels, more than " + std::to_string(static_cast<long long>(MOST_SHEET_PIXELS)) +
                               ": use a smaller --tile or fewer maps");
  return run_sheet(request, seeds, columns);
}
