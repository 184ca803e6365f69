#include <cstdio>

#include "batch/batch.h"
#include "batch/map_files.h"
#include "tool/tool.h"

namespace {

const char* const HELP =
    "Usage: zorvtool generate SEEDS -o PATTERN [--start-regions] [--skip-existing] [--jobs N] [--quiet]\n"
    "Writes the map of each seed to PATTERN with every {seed} replaced by the seed,\n"
    "byte for byte as 'zorvgen -s SEED -o FILE' writes it, and as safely: each file\n"
    "is replaced only once its whole map is written. Maps are made in parallel.\n"
    "\n"
    "SEEDS: seeds and ranges, separated by commas or spaces: 1-100, 7,42,-5,\n"
    "-10--1. A seed is a decimal whole number from -2147483648 to 4294967295;\n"
    "values above 2147483647 wrap as zorvgen's -s wraps them.\n"
    "\n"
    "Options:\n"
    "  -o, --output PATTERN  where each map goes, e.g. maps/zorv-{seed}.vxl (required;\n"
    "                        it must name {seed} when more than one seed is given)\n"
    "  --start-regions       paint the outlines of the two start regions (zorvgen -d)\n"
    "  --skip-existing       leave a target that already holds a complete map alone\n"
    "  -j, --jobs N          maps made at once (default: the CPUs this process may use)\n"
    "  -q, --quiet           no progress on standard error\n"
    "  -h, --help            print this text\n"
    "\n"
    "Progress goes to standard error: a bar on a terminal, a line every two seconds\n"
    "otherwise. A seed that fails is reported with its reason; the others are still\n"
    "made.\n"
    "\n";

struct GenerateRequest {
  Words seed_words;
  zorv::MapFileSettings files;
  int jobs = 0;
  bool quiet = false;
};

int run_generate(const GenerateRequest& request, const zorv::SeedList& seeds) {
  zorv::BatchSettings batch;
  batch.command = "generate";
  batch.jobs = request.jobs;
  batch.quiet = request.quiet;
  zorv::stop_batches_on_interrupt();
  const zorv::BatchSummary summary =
      zorv::run_batch(seeds, batch, [&request] { return zorv::map_file_worker(request.files); });
  const std::string closing = zorv::batch_summary_text(summary, batch.unit);
  if (!closing.empty()) std::fprintf(stderr, "zorvtool generate: %s\n", closing.c_str());
  if (summary.stopped) return interrupted_exit_status();
  return summary.ok() ? 0 : EXIT_BAD_FILE;
}

}  // namespace

int generate_command(const Words& words) {
  OptionReader options("generate", words);
  GenerateRequest request;
  std::string jobs_text;
  while (options.next()) {
    if (is_seed_word(options)) {
      request.seed_words.push_back(options.word());
    } else if (options.is("-h", "--help")) {
      std::fputs(HELP, stdout);
      std::fputs(BATCH_EXIT_STATUSES, stdout);
      return 0;
    } else if (options.is("-o", "--output")) {
      if (!options.value(request.files.pattern)) return EXIT_USAGE;
    } else if (options.is(nullptr, "--start-regions")) {
      if (!options.no_value()) return EXIT_USAGE;
      request.files.options.start_regions = true;
    } else if (options.is(nullptr, "--skip-existing")) {
      if (!options.no_value()) return EXIT_USAGE;
      request.files.skip_existing = true;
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
  if (request.files.pattern.empty()) return options.usage_error("no PATTERN given: use -o PATTERN, e.g. -o maps/zorv-{seed}.vxl");
  if (seeds.seeds.size() > 1 && !zorv::names_each_seed(request.files.pattern))
    return options.usage_error("-o " + request.files.pattern +
                               " would hold every map in one file: name {seed} in it when more than one seed is given");
  return run_generate(request, seeds.seeds);
}
