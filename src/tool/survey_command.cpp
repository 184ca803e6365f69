#include <cstdio>
#include <memory>

#include "batch/batch.h"
#include "survey/survey.h"
#include "tool/tool.h"

namespace {

const char* const HELP =
    "Usage: zorvtool survey SEEDS [--csv | --json] [--start-regions] [--jobs N] [--quiet]\n"
    "Prints one row per seed with the numbers a map maker chooses a map by,\n"
    "computed in memory (no map is written), in the order the seeds are given.\n"
    "SEEDS as for 'zorvtool generate': 1-100, 7,42,-5, -10--1.\n"
    "\n"
    "Options:\n"
    "  --csv                CSV with a header line (the default)\n"
    "  --json               one JSON object per line instead\n"
    "  --start-regions      survey the maps with the start-region outlines painted\n"
    "                       (only the sha256 column changes)\n"
    "  -j, --jobs N         seeds surveyed at once (default: the CPUs this process may use)\n"
    "  -q, --quiet          no progress on standard error\n"
    "  -h, --help           print this text\n"
    "\n"
    "Columns (heights count voxels above the bottom layer, which is 0):\n";

struct SurveyRequest {
  Words seed_words;
  zorv::Options options;
  bool json = false;
  int jobs = 0;
  bool quiet = false;
};

zorv::SeedWorker survey_worker(const SurveyRequest& request) {
  auto surveyor = std::make_shared<zorv::Surveyor>();
  return [surveyor, &request](std::uint64_t, std::int32_t seed) {
    zorv::SeedOutcome outcome;
    zorv::SurveyRow row;
    if (const std::error_code error = surveyor->survey(seed, request.options, row))
      outcome.error = error.message();
    else
      outcome.output = request.json ? zorv::survey_json_row(row) : zorv::survey_csv_row(row);
    return outcome;
  };
}

int run_survey(const SurveyRequest& request, const zorv::SeedList& seeds) {
  if (!request.json) std::fputs(zorv::survey_csv_header().c_str(), stdout);
  zorv::BatchSettings batch;
  batch.command = "survey";
  batch.unit = "seeds";
  batch.jobs = request.jobs;
  batch.quiet = request.quiet;
  batch.output = stdout;
  zorv::stop_batches_on_interrupt();
  const zorv::BatchSummary summary = zorv::run_batch(seeds, batch, [&request] { return survey_worker(request); });
  const std::string closing = zorv::batch_summary_text(summary, batch.unit);
  if (!closing.empty()) std::fprintf(stderr, "zorvtool survey: %s\n", closing.c_str());
  if (summary.stopped) return interrupted_exit_status();
  return summary.ok() ? 0 : EXIT_BAD_FILE;
}

}  // namespace

int survey_command(const Words& words) {
  OptionReader options("survey", words);
  SurveyRequest request;
  std::string jobs_text;
  while (options.next()) {
    if (is_seed_word(options)) {
      request.seed_words.push_back(options.word());
    } else if (options.is("-h", "--help")) {
      std::fputs(HELP, stdout);
      std::fputs(zorv::survey_column_help().c_str(), stdout);
      std::fputs("\n", stdout);
      std::fputs(BATCH_EXIT_STATUSES, stdout);
      return 0;
    } else if (options.is(nullptr, "--csv") || options.is(nullptr, "--json")) {
      if (!options.no_value()) return EXIT_USAGE;
      request.json = options.word() == "--json";
    } else if (options.is(nullptr, "--start-regions")) {
      if (!options.no_value()) return EXIT_USAGE;
      request.options.start_regions = true;
    } else if (options.is("-j", "--jobs")) {
      if (!options.value(jobs_text)) return EXIT_USAGE;
      if (!parse_job_count(jobs_text, request.jobs))
        return options.usage_error("--jobs must be a whole number from 1 to 1024, not '" + jobs_text + "'");
    } else if (options.is("-q", "--quiet")) {
      if (!options.no_value()) return EXIT_USAGE;
      request.quiet = true;
    } else {
      return options.usage_error("unknown option '" + options.word() + "'");
    }
  }
  const zorv::SeedListParse seeds = zorv::parse_seed_list(request.seed_words);
  if (!seeds.ok()) return options.usage_error(seeds.error);
  return run_survey(request, seeds.seeds);
}
