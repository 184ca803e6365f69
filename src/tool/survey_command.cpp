/*
 * Prints rows of measurements, either for seeds whose maps are generated in memory or for existing
 * map files, but never for both in one run. The run step sorts the words into the two kinds and
 * branches: files are measured one after another, while seeds are crossed with the swept settings
 * and handed to a parallel batch. Usage checks come before the CSV header, so a refused command
 * leaves standard output empty. Results go to standard output, errors and the closing summary to
 * standard error.
 */
#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

#include "batch/batch.h"
#include "survey/file_survey.h"
#include "survey/survey.h"
#include "tool/settings_options.h"
#include "tool/tool.h"

namespace zorv {

namespace {

// Built when called, because the column lists come from functions and cannot be part of a
// constant.
std::string description() {
  return "numbers to choose seeds by, as CSV or JSON: survey SEEDS or survey FILE.vxl...\n"
         "zorvtool survey SEEDS... [--csv | --json] [OPTION...]\n"
         "zorvtool survey FILE.vxl... [--csv | --json]\n"
         "Prints one row per seed with the numbers a map maker chooses a map by,\n"
         "computed in memory (no map is written), in the order the seeds are given.\n"
         "SEEDS as for 'zorvtool generate': 1-100, 7,42,-5, -10--1.\n"
         "--fort, --relief, --sea and --trees sweep comma-separated lists (--relief 0.5,1,2):\n" +
         std::string(SETTING_SWEEP_ORDER) +
         ".\n"
         "\n"
         "Columns (heights count voxels above the bottom layer, which is 0):\n" +
         survey_column_help() +
         "\n"
         "Map files (any map, not only zorvgen's; named *.vxl or with a '/', - for\n"
         "standard input) give other columns: a file holds only its surface, plants\n"
         "and fort included, not the bare terrain a seed's row measures. A file that\n"
         "is not a map gets a row with only its name and the error (exit status 1):\n" +
         file_survey_column_help();
}

struct SurveyArguments {
  SettingTexts settings;
  std::vector<std::string> words;
  // The base that the sweep copies, so what is set here reaches each combination.
  Options options;                    // as given apart from the settings
  // Filled by read_setting_sweep before the batch starts. It must not be empty or change while
  // workers run, since they divide by its size and hold references into it.
  std::vector<Options> combinations;  // the settings of each seed's rows, in order
  bool csv = false;
  bool json = false;
  std::string shard;
  int jobs = 0;
  bool quiet = false;
};

// Each call makes a separate Surveyor, so workers do not share one. The shared pointer keeps the
// returned function copyable. The arguments are captured by reference and must outlive the batch.
SeedWorker survey_worker(const SurveyArguments& arguments) {
  auto surveyor = std::make_shared<Surveyor>();
  return [surveyor, &arguments](std::uint64_t index, std::int32_t seed) {
    SeedOutcome outcome;
    SurveyRow row;
    // The index counts rows, not seeds, and the remainder picks the settings: with 3 combinations,
    // rows 0 to 2 use 0, 1, 2 and row 4 uses combination 1 again.
    const Options& options = arguments.combinations[index % arguments.combinations.size()];
    // An error code converts to true when it holds an error, so this branch is the failure.
    if (const std::error_code error = surveyor->survey(seed, options, row)) {
      outcome.error = error.message();
      // Flagged apart from the message, so that the batch can tell a lack of memory from other
      // failures without reading text.
      outcome.out_of_memory = error == std::errc::not_enough_memory;
    } else {
      // The row is returned as text instead of printed, because workers run in parallel and the
      // batch does the writing.
      outcome.output = arguments.json ? survey_json_row(row) : survey_csv_row(row);
    }
    return outcome;
  };
}

// Map files, one after another in the order given; a file that is not a map
// gets a row saying why.
int survey_files(const SurveyArguments& arguments, const std::vector<std::string>& files) {
  const SettingTexts& settings = arguments.settings;
  if (!settings.fort.empty() || !settings.relief.empty() || !settings.sea.empty() || !settings.trees.empty() ||
      settings.no_fort || arguments.options.start_regions)
    return report_usage_error("survey", "the map settings and --start-regions describe seeds, not map files");
  // Every task of a sharded run would print every file's row.
  if (!arguments.shard.empty()) return report_usage_error("survey", "--shard parts a list of seeds, not map files");
  if (std::count(files.begin(), files.end(), STANDARD_STREAM) > 1)
    return report_usage_error("survey", "standard input (-) can be read only once");
  if (!arguments.json) std::fputs(file_survey_csv_header().c_str(), stdout);
  bool all_good = true;
  for (const std::string& file : files) {
    // Declared inside the loop, so one file's map and bytes are released before the next is read.
    VxlMap map;
    std::vector<uint8_t> bytes;
    std::string message;
    FileSurveyRow row;
    if (load_map_bytes(file, map, bytes, message)) {
      row = survey_map_file(file, map, bytes);
    } else {
      report_file_error(display_name(file, "standard input"), message);
      // The failed file still gets a row, so the output has one row per file in the order given,
      // and the loop goes on.
      row = failed_file_row(file, message);
      all_good = false;
    }
    std::fputs((arguments.json ? file_survey_json_row(row) : file_survey_csv_row(row)).c_str(), stdout);
    // Row by row, so that a program stopped by a signal leaves whole rows
    // (the buffer would go out in blocks that end inside a row), and an
    // output that fails stops the survey at once.
    if (!standard_output_written()) return EXIT_BAD_FILE;
  }
  if (!standard_output_written()) return EXIT_BAD_FILE;
  return all_good ? 0 : EXIT_BAD_FILE;
}

int run_survey(SurveyArguments& arguments) {
  std::vector<std::string> files, seed_words;
  // The conditional yields one of the two vectors itself, not a copy, so push_back adds to the
  // chosen one.
  for (const std::string& word : arguments.words) (names_map_file(word) ? files : seed_words).push_back(word);
  if (!files.empty() && !seed_words.empty())
    return report_usage_error("survey", "give seeds or map files, not both ('" + seed_words[0] + "' is not a map file: "
                                        "name maps *.vxl or with a '/')");
  if (arguments.csv && arguments.json) return report_usage_error("survey", "give --csv or --json, not both");
  if (!files.empty()) return survey_files(arguments, files);
  SeedList seeds;
  std::string error;
  // The order matters: the shard is cut from the list that the first call fills. If that call
  // fails the second is skipped, and error holds the first message.
  if (!read_seed_words(arguments.words, seeds, error) || !take_shard(arguments.shard, seeds, error))
    return report_usage_error("survey", error);
  if (const auto bad = read_setting_sweep(arguments.settings, arguments.options, arguments.combinations))
    return report_usage_error("survey", *bad);
  // Dividing the limit avoids the overflow that multiplying would risk. The divisor is at least 1,
  // because a successful sweep leaves one combination or more.
  if (seeds.size() > std::numeric_limits<std::uint64_t>::max() / arguments.combinations.size())
    return report_usage_error("survey", "the seeds and the settings' values make too many rows");
  // Printed before the batch so that the header precedes the first row.
  if (!arguments.json) std::fputs(survey_csv_header().c_str(), stdout);
  BatchSettings batch;
  batch.command = "survey";
  // Just the noun for messages: with a sweep a seed has several rows, so counting seeds would
  // mislead.
  batch.unit = arguments.combinations.size() > 1 ? "rows" : "seeds";
  // Makes the batch run each seed once per combination, which the remainder in survey_worker
  // depends on.
  batch.runs_per_seed = arguments.combinations.size();
  batch.jobs = arguments.jobs;
  batch.quiet = arguments.quiet;
  batch.output = stdout;
  stop_batches_on_interrupt(MOST_BATCH_JOBS);
  const BatchSummary summary = run_batch(seeds, batch, [&arguments] { return survey_worker(arguments); });
  // Comes before the closing line because a reader that has gone is to end the program quietly.
  // This call does not return.
  if (summary.output_error == EPIPE) stop_for_gone_reader();
  const std::string closing = batch_summary_text(summary, batch.unit);
  if (!closing.empty()) std::fprintf(stderr, "zorvtool: %s\n", closing.c_str());
  // A failed write of the batch's output is reported in its closing line.
  if (!summary.output_failed && !standard_output_written()) return EXIT_BAD_FILE;
  // Tested after the output check, so a write failure found there gives status 1 even when the
  // batch was also interrupted.
  if (summary.stopped) return EXIT_INTERRUPTED;
  return summary.ok() ? 0 : EXIT_BAD_FILE;
}

}  // namespace

void add_survey_command(CommandLine& commands) {
  auto arguments = std::make_shared<SurveyArguments>();
  CLI::App& survey = commands.add_command("survey", description(), [arguments] { return run_survey(*arguments); });
  survey.footer(BATCH_EXIT_STATUSES);
  // Seeds may be negative, as in -5 or -10--1, and look like options. The words are therefore
  // collected unparsed, and read_seed_words tells seeds from unknown options later.
  commands.take_unplaced_words(survey, arguments->words);
  // Changes nothing by itself, since CSV is what is printed without --json. It is kept so that
  // giving both can be refused.
  survey.add_flag("--csv", arguments->csv, "CSV with a header line (the default)");
  survey.add_flag("--json", arguments->json, "one JSON object per line instead");
  // Bound to the base options and not to the setting texts, so it holds for the whole sweep.
  survey.add_flag("--start-regions", arguments->options.start_regions,
                  "survey the maps with the start-region outlines painted (only sha256 changes)");
  add_setting_sweep_options(survey, arguments->settings);
  add_shard_option(survey, arguments->shard);
  add_jobs_option(survey, arguments->jobs);
  survey.add_flag("-q,--quiet", arguments->quiet, "no progress on standard error");
}

}  // namespace zorv
