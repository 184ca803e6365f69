/*
 * Writes a map file for each seed of a list, several at a time. The command line fills one shared
 * GenerateArguments, and run_generate first refuses what can be known to be wrong beforehand: bad
 * seeds or settings, an unsuitable output pattern, too little room on the file system. Only then
 * does run_batch start, with workers from map_file_worker, and its summary gives the closing line
 * on standard error and the exit status.
 */
#include <cstdio>
#include <memory>

#include "batch/batch.h"
#include "batch/map_files.h"
#include "batch/space_check.h"
#include "tool/settings_options.h"
#include "tool/tool.h"

namespace zorv {

namespace {

const char* const DESCRIPTION =
    "write the maps of many seeds at once: generate SEEDS -o PATTERN\n"
    "zorvtool generate SEEDS... -o PATTERN [OPTION...]\n"
    "Writes the map of each seed to PATTERN with every {seed} replaced by the seed,\n"
    "byte for byte as 'zorvgen -s SEED -o FILE' writes it, and as safely: each file\n"
    "is replaced only once its whole map is written. Maps are made in parallel.\n"
    "\n"
    "SEEDS: seeds and ranges, separated by commas or spaces: 1-100, 7,42,-5,\n"
    "-10--1. A seed is a decimal whole number from -2147483648 to 4294967295;\n"
    "values above 2147483647 wrap as zorvgen's -s wraps them.\n"
    "\n"
    "Progress goes to standard error: a bar on a terminal, a line every two\n"
    "seconds otherwise. A seed that fails is reported with its reason; the others\n"
    "are still made.";

// files carries both the output choices and the map options; read_settings fills the latter from
// the texts in settings, so it must run before files is handed to the space check or the workers.
struct GenerateArguments {
  SettingTexts settings;
  std::vector<std::string> words;
  MapFileSettings files;
  int jobs = 0;
  bool quiet = false;
  bool no_space_check = false;
};

int run_generate(GenerateArguments& arguments) {
  SeedList seeds;
  std::string error;
  if (!read_seed_words(arguments.words, seeds, error)) return report_usage_error("generate", error);
  if (const auto bad = read_settings(arguments.settings, arguments.files.options)) return report_usage_error("generate", *bad);
  // The pattern itself is checked, before {seed} is replaced: maps/zorv-{seed}.png is refused for
  // its extension, while maps/zorv-{seed} passes.
  const std::string name_problem = map_name_problem(arguments.files.pattern);
  if (!name_problem.empty()) return report_usage_error("generate", name_problem);
  // The extensions are part of the metadata file, so without --txt there would be nothing to put
  // them in.
  if (arguments.files.txt_extensions && !arguments.files.server_txt)
    return report_usage_error("generate", "--extensions applies only with --txt");
  // Counted on the list as read, not on the words typed: 1-3 with -o a.vxl is refused, since three
  // maps would go to one file, while a single seed may have a fixed name.
  if (seeds.size() > 1 && !names_each_seed(arguments.files.pattern))
    return report_usage_error("generate", "-o " + arguments.files.pattern +
                                              " would hold every map in one file: name {seed} in it when more "
                                              "than one seed is given");
  // Comes after the usage checks because it needs a valid list and pattern. A shortfall is a
  // matter of the file system, not of the command line, so it returns EXIT_BAD_FILE and no usage
  // hint.
  if (!arguments.no_space_check) {
    if (const std::optional<std::string> shortfall = space_shortfall(seeds, arguments.files)) {
      std::fprintf(stderr, "zorvtool: %s\n", shortfall->c_str());
      return EXIT_BAD_FILE;
    }
  }
  BatchSettings batch;
  batch.command = "generate";
  batch.jobs = arguments.jobs;
  batch.quiet = arguments.quiet;
  batch.lend_idle_jobs = true;
  stop_batches_on_interrupt(MOST_BATCH_JOBS);
  // The factory refers to arguments, which the caller's shared_ptr keeps alive for the whole run.
  const BatchSummary summary = run_batch(seeds, batch, [&arguments] { return map_file_worker(arguments.files); });
  const std::string closing = batch_summary_text(summary, batch.unit, "made");
  if (!closing.empty()) std::fprintf(stderr, "zorvtool: %s\n", closing.c_str());
  // An interrupted run returns its own status, whether or not some seeds had failed before it
  // stopped.
  if (summary.stopped) return EXIT_INTERRUPTED;
  return summary.ok() ? 0 : EXIT_BAD_FILE;
}

}  // namespace

// The parser writes into the struct after this function has returned; the shared_ptr held by the
// command's lambda keeps the struct alive until then.
void add_generate_command(CommandLine& commands) {
  auto arguments = std::make_shared<GenerateArguments>();
  CLI::App& generate = commands.add_command("generate", DESCRIPTION, [arguments] { return run_generate(*arguments); });
  generate.footer(BATCH_EXIT_STATUSES);
  commands.take_unplaced_words(generate, arguments->words);
  generate.add_option("-o,--output", arguments->files.pattern,
                      "where each map goes, e.g. maps/zorv-{seed}.vxl (required; it must name {seed} when more "
                      "than one seed is given)")
      ->required()
      ->type_name("PATTERN");
  generate.add_flag("--start-regions", arguments->files.options.start_regions,
                    "paint the outlines of the two start regions (zorvgen -d)");
  generate.add_flag("--skip-existing", arguments->files.skip_existing,
                    "leave a target that already holds a complete map alone (decoded to check; with --txt, "
                    "only if its .txt is there as this run writes it)");
  generate.add_flag("--txt", arguments->files.server_txt,
                    "also write the servers' metadata file beside each map (zorv-7.vxl: zorv-7.txt), naming the "
                    "seed and the settings");
  // The parser accepts this flag on its own; run_generate is what refuses it without --txt.
  generate.add_flag("--extensions", arguments->files.txt_extensions,
                    "with --txt: the metadata file also carries the seed, the settings and the start regions as "
                    "Python values in its extensions, under 'zorv', for server scripts");
  add_setting_options(generate, arguments->settings);
  // The size in this help text is built from BYTES_PER_MAP_AT_MOST, so it follows the constant if
  // that changes.
  generate.add_flag("--no-space-check", arguments->no_space_check,
                    "start even if the file system lacks room for every map (by default a list is refused when "
                    "its maps, counted at " + size_text(BYTES_PER_MAP_AT_MOST) + " each, do not fit)");
  add_jobs_option(generate, arguments->jobs);
  generate.add_flag("-q,--quiet", arguments->quiet, "no progress on standard error");
}

}  // namespace zorv
