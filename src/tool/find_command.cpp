/*
 * Searches a list of seeds for those whose survey row meets a condition and prints each match as a
 * CSV or JSON row. The command line fills one shared FindArguments; run_find turns its texts into
 * seeds, map settings and a parsed condition, refusing bad ones before anything is printed. The
 * seeds then go to run_batch, which gets its workers from find_worker, and the batch's summary
 * decides the exit status. The workers read the arguments and the condition by reference, so both
 * must stay alive and unchanged until the batch is over.
 */
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <limits>
#include <memory>

#include "batch/batch.h"
#include "survey/condition.h"
#include "survey/survey.h"
#include "tool/settings_options.h"
#include "tool/tool.h"

namespace zorv {

namespace {

std::string description() {
  return "seeds whose survey row meets a condition: find SEEDS --where 'EXPR'\n"
         "zorvtool find SEEDS... --where EXPR [--limit N] [--csv | --json] [OPTION...]\n"
         "Surveys the seeds on all cores and prints the full row ('zorvtool survey''s\n"
         "row, byte for byte) of each seed whose row meets EXPR, in the order the\n"
         "seeds are given, each as soon as it is known; stops after --limit matches.\n"
         "Only what EXPR needs is worked out for every seed: no fort is built unless it\n"
         "reads a column the fort changes, no voxel is drawn unless it reads\n"
         "highest_solid or sha256, no file is encoded unless it reads sha256.\n"
         "EXPR compares survey columns with numbers (<, <=, >, >=, ==, !=), fort_side\n"
         "and sha256 with words (==, !=), joined by and, or, not and parentheses:\n"
         "  --where 'water_share > 0.1 and (blue_ground_mean >= 20 or not no_fort == 0)'\n"
         "A number compares with the column's value as the row prints it. The map\n"
         "settings (--relief, --fort, ...) apply to every seed. No match is not an error.\n"
         "\n"
         "Columns:\n" +
         survey_column_help();
}

// Filled in two steps: the parser stores the options' values, then run_find reads the texts in
// settings into options, which is what the workers use.
struct FindArguments {
  SettingTexts settings;
  std::vector<std::string> words;
  Options options;
  std::string where;
  std::uint64_t limit = 0;  // 0: no limit
  std::string shard;
  bool csv = false;
  bool json = false;
  int jobs = 0;
  bool quiet = false;
};

// Per job: the condition is tested on a row surveyed only as far as it needs;
// a match is surveyed again in full for the printed row.
SeedWorker find_worker(const FindArguments& arguments, const SurveyCondition& condition) {
  // Held by a shared_ptr so that copies of the returned lambda use the same surveyor and keep it
  // alive. Each call of find_worker makes a new one, so workers from separate calls share none.
  auto surveyor = std::make_shared<Surveyor>();
  return [surveyor, &arguments, &condition](std::uint64_t, std::int32_t seed) {
    SeedOutcome outcome;
    SurveyRow row;
    // The row is worked out only as far as the condition's stage: enough for matches(), not for
    // printing.
    if (const std::error_code error = surveyor->survey(seed, arguments.options, row, condition.stage())) {
      outcome.error = error.message();
      return outcome;
    }
    // An outcome with neither error nor output stands for a seed that was surveyed and did not
    // match.
    if (!condition.matches(row)) return outcome;
    // A condition at the file stage has already had the full row worked out, so a second survey
    // would only repeat it. One that reads sha256 surveys each seed once; one that reads only
    // water_share surveys its matches twice.
    if (condition.stage() != SurveyStage::file) {
      if (const std::error_code error = surveyor->survey(seed, arguments.options, row)) {
        outcome.error = error.message();
        return outcome;
      }
    }
    outcome.output = arguments.json ? survey_json_row(row) : survey_csv_row(row);
    return outcome;
  };
}

int run_find(FindArguments& arguments) {
  SeedList seeds;
  std::string error;
  // The shard is cut from the list just read, so the order matters; whichever call fails leaves
  // its reason in error.
  if (!read_seed_words(arguments.words, seeds, error) || !take_shard(arguments.shard, seeds, error))
    return report_usage_error("find", error);
  if (arguments.csv && arguments.json) return report_usage_error("find", "give --csv or --json, not both");
  if (const auto bad = read_settings(arguments.settings, arguments.options)) return report_usage_error("find", *bad);
  // Parsed before the header goes out, so a mistake in EXPR leaves standard output empty.
  const std::optional<SurveyCondition> condition = SurveyCondition::parse(arguments.where, error);
  if (!condition) return report_usage_error("find", "--where: " + error);
  if (!arguments.json) std::fputs(survey_csv_header().c_str(), stdout);
  // Out before the first match, which may be long in coming; an output that
  // cannot take it is not worth the search.
  if (!standard_output_written()) return EXIT_BAD_FILE;
  BatchSettings batch;
  batch.command = "find";
  batch.unit = "seeds";
  batch.outputs_unit = "matches";
  batch.output_limit = arguments.limit;
  batch.jobs = arguments.jobs;
  batch.quiet = arguments.quiet;
  batch.output = stdout;
  stop_batches_on_interrupt(MOST_BATCH_JOBS);
  // The factory captures locals of run_find by reference, so no worker may run after this function
  // returns.
  const BatchSummary summary =
      run_batch(seeds, batch, [&arguments, &condition] { return find_worker(arguments, *condition); });
  // This call does not return: when the reader has closed the pipe, the process ends here without
  // a closing line.
  if (summary.output_error == EPIPE) stop_for_gone_reader();
  const std::string closing = batch_summary_text(summary, batch.unit);
  if (!closing.empty()) std::fprintf(stderr, "zorvtool: %s\n", closing.c_str());
  // A failed write of the batch's output is reported in its closing line.
  if (!summary.output_failed && !standard_output_written()) return EXIT_BAD_FILE;
  // Tested before ok(), so an interrupted search returns its own status even if some seeds had
  // failed by then.
  if (summary.stopped) return EXIT_INTERRUPTED;
  return summary.ok() ? 0 : EXIT_BAD_FILE;
}

// --limit N: decimal digits alone, 1 or more; a sign or a number past 64 bits
// is refused rather than wrapped around (-1 would be no limit).
CLI::Validator count_from_one() {
  return CLI::Validator(
      [](const std::string& text) -> std::string {
        std::uint64_t value = 0;
        const char* const end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        // The whole text must be used up: "12x" stops at the x and is refused, "0" fails the lower
        // bound, and 18446744073709551616 sets error because it is one past the largest value.
        if (!text.empty() && text[0] != '-' && error == std::errc() && stop == end && value >= 1) return "";
        return "must be a whole number from 1 to " + std::to_string(std::numeric_limits<std::uint64_t>::max()) +
               ", not '" + text + "'";
      },
      "");
}

}  // namespace

// The options are bound to fields of a struct that must outlive this function; the lambda's copy
// of the shared_ptr keeps it alive until the command runs.
void add_find_command(CommandLine& commands) {
  auto arguments = std::make_shared<FindArguments>();
  CLI::App& find = commands.add_command("find", description(), [arguments] { return run_find(*arguments); });
  find.footer(BATCH_EXIT_STATUSES);
  commands.take_unplaced_words(find, arguments->words);
  find.add_option("-w,--where", arguments->where, "the condition a seed's row must meet (required)")
      ->required()
      ->type_name("EXPR");
  find.add_option("-n,--limit", arguments->limit, "stop after N matches (default: no limit)")
      ->type_name("N")
      ->check(count_from_one());
  // Read only to refuse --csv together with --json; the rows are CSV whenever json is false.
  find.add_flag("--csv", arguments->csv, "CSV with a header line (the default)");
  find.add_flag("--json", arguments->json, "one JSON object per line instead");
  find.add_flag("--start-regions", arguments->options.start_regions,
                "survey the maps with the start-region outlines painted (only sha256 changes)");
  add_setting_options(find, arguments->settings);
  add_shard_option(find, arguments->shard);
  add_jobs_option(find, arguments->jobs);
  find.add_flag("-q,--quiet", arguments->quiet, "no progress on standard error");
}

}  // namespace zorv
