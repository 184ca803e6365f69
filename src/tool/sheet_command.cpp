#include <cmath>
#include <cstdio>
#include <memory>

#include "batch/batch.h"
#include "batch/map_pictures.h"
#include "picture/picture.h"
#include "tool/settings_options.h"
#include "tool/tool.h"

namespace zorv {

namespace {

const char* const DESCRIPTION =
    "a contact sheet of thumbnails: sheet FILE... or --seeds SEEDS, -o SHEET.png\n"
    "Draws a contact sheet: a grid of thumbnails of maps, each labelled with its\n"
    "file name or seed. Files are decoded; seeds are generated in memory. A file\n"
    "that cannot be read or is malformed becomes a red tile showing why. The sheet\n"
    "is columns x PIXELS wide and rows x PIXELS high. SEEDS as for 'zorvtool\n"
    "generate'; write a list that starts with a minus as --seeds=-10--1.";

// A sheet is held in memory whole: past this it is refused before any map is made.
constexpr double MOST_SHEET_PIXELS = 64.0 * 1024 * 1024;

struct SheetArguments {
  SettingTexts settings;
  std::vector<std::string> files;
  std::vector<std::string> seed_lists;
  std::string output;
  std::string view = "top";
  SeedPictureSettings pictures;
  int columns = 0;  // 0: a square grid
  int jobs = 0;
  bool quiet = false;
};

SheetTile file_tile(const std::string& path, const SeedPictureSettings& pictures) {
  SheetTile tile;
  tile.label = display_name(path, "standard input");
  VxlMap map;
  uint64_t file_bytes = 0;
  if (!load_map(path, map, file_bytes, tile.error)) return tile;
  tile.picture = fit_picture(picture_of_map(map, pictures.view), pictures.tile - 2, pictures.tile - 2);
  return tile;
}

// The seeds' tiles, made in parallel; false if interrupted.
bool add_seed_tiles(const SheetArguments& arguments, const SeedList& seeds, std::vector<SheetTile>& tiles,
                    bool& all_good) {
  std::vector<SheetTile> seed_tiles(seeds.size());
  BatchSettings batch;
  batch.command = "sheet";
  batch.jobs = arguments.jobs;
  batch.quiet = arguments.quiet;
  stop_batches_on_interrupt();
  const BatchSummary summary =
      run_batch(seeds, batch, [&] { return seed_tile_worker(arguments.pictures, seed_tiles); });
  if (summary.stopped) {
    std::fprintf(stderr, "zorvtool: %s; no sheet written\n", batch_summary_text(summary, batch.unit).c_str());
    return false;
  }
  all_good = all_good && summary.ok();
  for (SheetTile& tile : seed_tiles) tiles.push_back(std::move(tile));
  return true;
}

int run_sheet(SheetArguments& arguments) {
  SeedList seeds;
  if (!arguments.seed_lists.empty()) {
    const SeedListParse parse = parse_seed_list(arguments.seed_lists);
    if (!parse.ok()) return report_usage_error("sheet", "--seeds: " + parse.error);
    seeds = parse.seeds;
  }
  if (arguments.files.empty() && seeds.empty()) return report_usage_error("sheet", "no FILE given, and no --seeds");
  if (const auto bad = read_settings(arguments.settings, arguments.pictures.options)) return report_usage_error("sheet", *bad);
  view_from_name(arguments.view, arguments.pictures.view.view);
  const double count = static_cast<double>(arguments.files.size()) + static_cast<double>(seeds.size());
  const int columns = arguments.columns ? arguments.columns : std::max(1, static_cast<int>(std::ceil(std::sqrt(count))));
  const double shown_columns = std::min<double>(columns, count);
  const double pixels = shown_columns * std::ceil(count / shown_columns) * arguments.pictures.tile * arguments.pictures.tile;
  if (pixels > MOST_SHEET_PIXELS)
    return report_usage_error("sheet", "the sheet would have " + std::to_string(static_cast<long long>(pixels)) +
                                           " pixels, more than " +
                                           std::to_string(static_cast<long long>(MOST_SHEET_PIXELS)) +
                                           ": use a smaller --tile or fewer maps");
  std::vector<SheetTile> tiles;
  bool all_good = true;
  for (const std::string& file : arguments.files) {
    tiles.push_back(file_tile(file, arguments.pictures));
    if (!tiles.back().error.empty()) {
      report_file_error(display_name(file, "standard input"), tiles.back().error);
      all_good = false;
    }
  }
  if (!seeds.empty() && !add_seed_tiles(arguments, seeds, tiles, all_good)) return EXIT_INTERRUPTED;
  if (const std::error_code error = write_png(compose_sheet(tiles, columns, arguments.pictures.tile), arguments.output)) {
    report_file_error(arguments.output, "cannot write: " + error.message());
    return EXIT_BAD_FILE;
  }
  return all_good ? 0 : EXIT_BAD_FILE;
}


}  // namespace

void add_sheet_command(CommandLine& commands) {
  auto arguments = std::make_shared<SheetArguments>();
  CLI::App& sheet = commands.add_command("sheet", DESCRIPTION, [arguments] { return run_sheet(*arguments); });
  sheet.footer(BATCH_EXIT_STATUSES);
  sheet.add_option("FILE", arguments->files, "maps to show; - reads one from standard input")->type_name("FILE...");
  sheet.add_option("-o,--output", arguments->output, "the sheet to write (required)")
      ->required()
      ->type_name("SHEET.png");
  sheet.add_option("--seeds", arguments->seed_lists, "maps of these seeds, made in memory (after any FILEs)")
      ->type_name("SEEDS")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  sheet.add_option("-v,--view", arguments->view, "which view: top (the default), height or iso")
      ->type_name("top|height|iso")
      ->check(one_of_views());
  sheet.add_option("--columns", arguments->columns, "tiles per row, 1 to 256 (default: a square grid)")
      ->type_name("N")
      ->check(whole_number_from(1, 256));
  sheet.add_option("--tile", arguments->pictures.tile, "each tile's width and height, 32 to 1024 (default: 256)")
      ->type_name("PIXELS")
      ->check(whole_number_from(32, 1024));
  sheet.add_flag("--start-regions", arguments->pictures.view.start_regions, "mark the two start regions");
  add_setting_options(sheet, arguments->settings);
  add_jobs_option(sheet, arguments->jobs);
  sheet.add_flag("-q,--quiet", arguments->quiet, "no progress on standard error");
}

}  // namespace zorv
