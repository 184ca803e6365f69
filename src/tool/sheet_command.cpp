/*
 * Builds one picture out of many maps, some read from files and some generated from seeds. The run
 * step checks the arguments and the size of the result first, then makes the file tiles one by one
 * and the seed tiles in a parallel batch, optionally sorts them, and composes and writes the
 * sheet. The picture settings are completed before the first tile, because file and seed tiles are
 * both drawn from them. A map that fails still takes its place as a tile and turns the exit status
 * to 1; an interrupt abandons the sheet.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <cstdio>
#include <memory>

#include "batch/batch.h"
#include "batch/map_pictures.h"
#include "picture/font_text.h"
#include "picture/picture.h"
#include "survey/file_survey.h"
#include "survey/survey.h"
#include "tool/settings_options.h"
#include "tool/tool.h"

namespace zorv {

namespace {

const char* const DESCRIPTION =
    "a contact sheet of thumbnails: sheet FILE... or --seeds SEEDS, -o SHEET.png\n"
    "Draws a contact sheet: a grid of thumbnails of maps, each labelled with its\n"
    "file name or seed and a line of key numbers (highest ground, water share,\n"
    "blue and green start heights; from the surface for files, as 'survey FILE').\n"
    "Files are decoded; seeds are generated in memory. A file that cannot be read\n"
    "or is malformed becomes a red tile showing why. The sheet is columns x PIXELS\n"
    "wide (2 x PIXELS for --view iso, as the iso view is about twice as wide as\n"
    "high) and rows x PIXELS high; --view height adds one legend under it. SEEDS\n"
    "as for 'zorvtool generate'; write a list that starts with a minus as\n"
    "--seeds=-10--1.";

// A sheet is held in memory whole: past this it is refused before any map is made.
constexpr double MOST_SHEET_PIXELS = 64.0 * 1024 * 1024;

struct SheetArguments {
  SettingTexts settings;
  std::vector<std::string> files;
  std::vector<std::string> seed_lists;
  std::string output;
  std::string view = "top";
  std::string format;  // empty: from the sheet's name
  // Partly bound to options directly, partly filled by run_sheet from the texts in this struct:
  // the generator options, the view, the legend switch and the sort column.
  SeedPictureSettings pictures;
  std::string sort_by;  // a survey column, or empty
  bool descending = false;
  int columns = 0;  // 0: a square grid
  // Left at 0 when the option is not given, a value its range check would refuse.
  int jobs = 0;
  bool quiet = false;
};

// A file's tile: its numbers from its surface, as survey FILE gives them.
SheetTile file_tile(const std::string& path, const SeedPictureSettings& pictures, const std::string& sort_by) {
  SheetTile tile;
  tile.label = display_name(path, "standard input");
  VxlMap map;
  std::vector<uint8_t> bytes;
  // A failed tile keeps its label and error but has no sort value, so sorting puts it in the last
  // group.
  if (!load_map_bytes(path, map, bytes, tile.error)) return tile;
  const FileSurveyRow row = survey_map_file(path, map, bytes);
  tile.numbers = tile_numbers(row.surface_max, row.water_share, row.blue_surface_mean, row.green_surface_mean);
  if (!sort_by.empty()) tile.sort_value = file_survey_value(row, sort_by);
  // The picture is fitted two pixels smaller than the tile each way, at most 254 high in a tile of
  // 256. The legend's scale in run_sheet subtracts the same 2, so change them together.
  tile.picture = fit_picture(picture_of_map(map, pictures.view), pictures.tile_width() - 2, pictures.tile - 2);
  return tile;
}

// Numbers in order of their value, other text after them in its own order,
// empty values last whichever way; tiles with equal values keep their order.
void sort_tiles(std::vector<SheetTile>& tiles, bool descending) {
  // The key is a group and a number: 0 for numbers, 1 for other text, 2 for empty. "12" gives (0,
  // 12), "12abc" gives (1, 0) because strtod stops before the end, and an empty value gives (2,
  // 0).
  const auto key = [](const SheetTile& tile) {
    char* end = nullptr;
    const double number = std::strtod(tile.sort_value.c_str(), &end);
    const bool is_number = !tile.sort_value.empty() && *end == '\0';
    return std::make_tuple(tile.sort_value.empty() ? 2 : is_number ? 0 : 1, is_number ? number : 0.0);
  };
  // Descending order swaps the comparison instead of reversing the result, which would also
  // reverse equal tiles. The values 10, 9, x and an empty one sort to 9, 10, x, empty, or
  // descending to 10, 9, x, empty.
  std::stable_sort(tiles.begin(), tiles.end(), [&](const SheetTile& a, const SheetTile& b) {
    const auto ka = key(a), kb = key(b);
    // Groups are compared without regard to the direction, which is what keeps empty values last
    // both ways.
    if (std::get<0>(ka) != std::get<0>(kb)) return std::get<0>(ka) < std::get<0>(kb);
    if (std::get<0>(ka) == 0) return descending ? std::get<1>(ka) > std::get<1>(kb) : std::get<1>(ka) < std::get<1>(kb);
    if (std::get<0>(ka) == 1) return descending ? a.sort_value > b.sort_value : a.sort_value < b.sort_value;
    // Two empty values count as equal, so the stable sort leaves them in place.
    return false;
  });
}

// The seeds' tiles, made in parallel; false if interrupted.
bool add_seed_tiles(const SheetArguments& arguments, const SeedList& seeds, std::vector<SheetTile>& tiles,
                    bool& all_good) {
  // Sized up front with one tile per seed, because the workers fill this vector in parallel and it
  // must not grow under them.
  std::vector<SheetTile> seed_tiles(seeds.size());
  BatchSettings batch;
  batch.command = "sheet";
  batch.jobs = arguments.jobs;
  batch.quiet = arguments.quiet;
  // Set up before the batch starts, so that Ctrl-C during it comes back as summary.stopped and the
  // message below can be printed.
  stop_batches_on_interrupt(MOST_BATCH_JOBS);
  const BatchSummary summary =
      run_batch(seeds, batch, [&] { return seed_tile_worker(arguments.pictures, seed_tiles); });
  // The caller's tiles have not been touched yet at this point.
  if (summary.stopped) {
    std::fprintf(stderr, "zorvtool: %s; no sheet written\n", batch_summary_text(summary, batch.unit, "made").c_str());
    return false;
  }
  // Failed seeds do not make this function return false. The && also keeps an earlier failure
  // among the files from being forgotten.
  all_good = all_good && summary.ok();
  for (SheetTile& tile : seed_tiles) tiles.push_back(std::move(tile));
  return true;
}

int run_sheet(SheetArguments& arguments) {
  // The label font is loaded once, before any tile is drawn, while memory is
  // plenty: every tile's text is then drawn in it.
  font_available();
  SeedList seeds;
  if (!arguments.seed_lists.empty()) {
    const SeedListParse parse = parse_seed_list(arguments.seed_lists);
    if (!parse.ok()) return report_usage_error("sheet", "--seeds: " + parse.error);
    seeds = parse.seeds;
  }
  // Guarantees at least one map, which the division by the number of columns further down relies
  // on.
  if (arguments.files.empty() && seeds.empty()) return report_usage_error("sheet", "no FILE given, and no --seeds");
  if (std::count(arguments.files.begin(), arguments.files.end(), STANDARD_STREAM) > 1)
    return report_usage_error("sheet", "standard input (-) can be read only once");
  const SettingTexts& settings = arguments.settings;
  // Refused when there are no seeds at all. In a mixed sheet the settings are accepted and affect
  // the seeds' maps, as file tiles do not read them.
  if (seeds.empty() && (!settings.fort.empty() || !settings.relief.empty() || !settings.sea.empty() ||
                        !settings.trees.empty() || settings.no_fort))
    return report_usage_error("sheet", "the map settings describe the maps of --seeds, not map files");
  const std::string name_problem = picture_name_problem(arguments.output, !arguments.format.empty());
  if (!name_problem.empty()) return report_usage_error("sheet", name_problem);
  const std::string same_file = output_replaces_input_problem(arguments.output, arguments.files);
  if (!same_file.empty()) return report_usage_error("sheet", same_file);
  // Writes into the picture settings that the seed workers use, so it has to precede the batch.
  if (const auto bad = read_settings(arguments.settings, arguments.pictures.options)) return report_usage_error("sheet", *bad);
  view_from_name(arguments.view, arguments.pictures.view.view);
  // One legend for the whole sheet, under it.
  const bool height_legend = arguments.pictures.view.view == View::height;
  arguments.pictures.view.legend = false;
  if (arguments.descending && arguments.sort_by.empty())
    return report_usage_error("sheet", "--desc orders by --sort-by COLUMN: give the column");
  if (!arguments.sort_by.empty()) {
    // The result is used as a truth value below: it tells whether seeds have this column.
    arguments.pictures.sort_by = survey_column(arguments.sort_by);
    // A seed's tile sorts by its survey row, a file's by its file row; tiles without the column go last.
    const bool known = (!seeds.empty() && arguments.pictures.sort_by) ||
                       (!arguments.files.empty() && file_survey_has_column(arguments.sort_by));
    if (!known)
      return report_usage_error("sheet", "--sort-by: no column '" + arguments.sort_by + "' for these maps (seeds: " +
                                             survey_column_list() + "; files: " + file_survey_column_list() + ")");
  }
  // Both counts are converted before adding, so a huge seed list cannot wrap the sum.
  const double count = static_cast<double>(arguments.files.size()) + static_cast<double>(seeds.size());
  // Rounds the root up: 10 maps give 4 columns, and so 3 rows.
  const int columns = arguments.columns ? arguments.columns : std::max(1, static_cast<int>(std::ceil(std::sqrt(count))));
  // Columns beyond the number of maps are not counted: 3 maps with 8 columns are measured as 3
  // wide.
  const double shown_columns = std::min<double>(columns, count);
  // Ten maps in square tiles of 256 make 4 x 3 x 256 x 256 = 786432 pixels. The limit itself is
  // allowed: 1024 such tiles in 32 columns reach it exactly.
  const double pixels =
      shown_columns * std::ceil(count / shown_columns) * arguments.pictures.tile_width() * arguments.pictures.tile;
  if (pixels > MOST_SHEET_PIXELS)
    return report_usage_error("sheet", "the sheet would have " + std::to_string(static_cast<long long>(pixels)) +
                                           " pixels, more than " +
                                           std::to_string(static_cast<long long>(MOST_SHEET_PIXELS)) +
                                           ": use a smaller --tile or fewer maps");
  std::vector<SheetTile> tiles;
  bool all_good = true;
  for (const std::string& file : arguments.files) {
    tiles.push_back(file_tile(file, arguments.pictures, arguments.sort_by));
    // The failure shows twice, in the tile and on standard error, and the remaining files are
    // still read.
    if (!tiles.back().error.empty()) {
      report_file_error(display_name(file, "standard input"), tiles.back().error);
      all_good = false;
    }
  }
  // Seed tiles are appended after the file tiles, which is the sheet's order unless it is sorted.
  if (!seeds.empty() && !add_seed_tiles(arguments, seeds, tiles, all_good)) return EXIT_INTERRUPTED;
  if (!arguments.sort_by.empty()) sort_tiles(tiles, arguments.descending);
  Picture sheet = compose_sheet(tiles, columns, arguments.pictures.tile_width(), arguments.pictures.tile);
  // The scale is in picture pixels per map column, 254 / 512 or about 0.5 for a tile of 256 and a
  // map 512 wide. Without the conversion to double, the integer division would give 0.
  if (height_legend) sheet = with_height_legend(sheet, 1, (arguments.pictures.tile - 2) / double(VXL_DEFAULT_SIZE));
  if (!write_picture_output(sheet, arguments.output))
    return EXIT_BAD_FILE;
  // Reached with the sheet written even when some tiles failed, so the status alone tells a script
  // about them.
  return all_good ? 0 : EXIT_BAD_FILE;
}


}  // namespace

void add_sheet_command(CommandLine& commands) {
  // Shared with the run lambda because the options write into it after this function returns.
  // run_sheet changes it while resolving names, so it is not passed as const.
  auto arguments = std::make_shared<SheetArguments>();
  CLI::App& sheet = commands.add_command("sheet", DESCRIPTION, [arguments] { return run_sheet(*arguments); });
  sheet.footer(BATCH_EXIT_STATUSES);
  // Not marked required, as seeds alone are enough; run_sheet refuses a command with neither.
  sheet.add_option("FILE", arguments->files, "maps to show; - reads one from standard input")->type_name("FILE...");
  sheet.add_option("-o,--output", arguments->output, "the sheet to write (required); - is standard output")
      ->required()
      ->type_name("SHEET.png");
  sheet.add_option("-f,--format", arguments->format, "the sheet's format, whatever its name: png")
      ->type_name("png")
      ->check(png_format_only());
  // With TakeAll, repeated options add up: "--seeds 1-3 --seeds 7" hands both texts to the seed
  // parser.
  sheet.add_option("--seeds", arguments->seed_lists, "maps of these seeds, made in memory (after any FILEs)")
      ->type_name("SEEDS")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  sheet.add_option("-v,--view", arguments->view, "which view: top (the default), height or iso")
      ->type_name("top|height|iso")
      ->check(one_of_views());
  // The range applies to a given number, so the starting 0 can still mean a square grid.
  sheet.add_option("--columns", arguments->columns, "tiles per row, 1 to 256 (default: a square grid)")
      ->type_name("N")
      ->check(whole_number_from(1, 256));
  sheet.add_option("--tile", arguments->pictures.tile,
                   "each tile's height, 32 to 1024 (default: 256); as wide, or twice as wide for --view iso")
      ->type_name("PIXELS")
      ->check(whole_number_from(32, 1024));
  sheet.add_flag("--start-regions", arguments->pictures.view.start_regions,
                 "outline the two start regions (the columns zorvgen -d paints), with a key");
  sheet.add_option("--sort-by", arguments->sort_by,
                   "order the tiles by a survey column (seeds) or a file survey column (files), low to high")
      ->type_name("COLUMN");
  sheet.add_flag("--desc", arguments->descending, "with --sort-by: high to low");
  add_setting_options(sheet, arguments->settings);
  add_jobs_option(sheet, arguments->jobs);
  sheet.add_flag("-q,--quiet", arguments->quiet, "no progress on standard error");
}

}  // namespace zorv
