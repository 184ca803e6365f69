// zorvtool atlas: survey rows kept in an SQLite database (add, status, merge)
// and a gallery of its best seeds.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "atlas/atlas.h"
#include "atlas/gallery.h"
#include "batch/batch.h"
#include "batch/map_pictures.h"
#include "batch/progress.h"
#include "export/export.h"
#include "tool/settings_options.h"
#include "tool/tool.h"

namespace zorv {

namespace {

// Seeds surveyed per transaction: a killed task loses at most these.
constexpr std::uint64_t ROWS_PER_TRANSACTION = 2048;

// The four descriptions share one layout: a summary line, a usage line, then the explanation. They
// restate behaviour coded below, such as the transaction size and the skipping of done seeds, so a
// change there belongs here too.
const char* const ADD_DESCRIPTION =
    "survey seeds into an atlas database: atlas add ATLAS.db SEEDS\n"
    "zorvtool atlas add ATLAS.db SEEDS... [--shard K/N] [OPTION...]\n"
    "Surveys the seeds (as 'zorvtool survey' does, with the same settings and\n"
    "sweeps) into the SQLite database ATLAS.db, made when missing, committing a\n"
    "few thousand rows at a time with the seed ranges they complete. Seeds the\n"
    "atlas has already done are skipped, so a task that was stopped or killed\n"
    "continues where it stopped when run again.";

const char* const STATUS_DESCRIPTION =
    "how much of a seed list an atlas holds: atlas status ATLAS.db [SEEDS]\n"
    "zorvtool atlas status ATLAS.db [SEEDS...]\n"
    "Prints the atlas's rows and, for each combination of settings, the seed\n"
    "ranges done; with SEEDS, how many of them are done.";

const char* const MERGE_DESCRIPTION =
    "merge atlases into one: atlas merge OUT.db IN.db...\n"
    "zorvtool atlas merge OUT.db IN.db... [--settings-differ ok]\n"
    "Writes OUT.db anew (replacing it whole, or not at all) with the rows and done\n"
    "ranges of every IN.db, and reports rows found in more than one (the same in\n"
    "each) and the gaps between the ranges done. Rows that disagree are an error\n"
    "naming the seed; atlases made with other settings are refused unless\n"
    "--settings-differ ok is given. To add to an atlas, name it among the INs.";

// The default page named here is the initial value of GalleryArguments::page, and it is repeated
// in the help of --page.
const char* const GALLERY_DESCRIPTION =
    "a static site of an atlas's best seeds: atlas gallery ATLAS.db -o SITE/\n"
    "zorvtool atlas gallery ATLAS.db -o SITE/ [--page URL] [--count N] [OPTION...]\n"
    "Writes SITE/index.html and thumbnails of the best seeds of each category\n"
    "(most water, highest ground, flattest blue and green start, most trees), for\n"
    "each combination of settings in the atlas, each linked to the map maker\n"
    "page at URL (default: page/ beside index.html, where the built page can be\n"
    "copied) with the seed and its settings.";

// Filled in by the options that add_atlas_add registers. The words are the seed list as typed, and
// run_add turns them into seeds.
struct AddArguments {
  std::string atlas;
  std::vector<std::string> words;
  std::string shard;
  SettingTexts settings;
  int jobs = 0;
  bool quiet = false;
};

// Both ends belong to the range: {1, 100} gives "1-100" and {5, 5} gives just "5".
std::string range_text(SeedRange range) {
  return range.first == range.last ? std::to_string(range.first)
                                   : std::to_string(range.first) + "-" + std::to_string(range.last);
}

// "1-100, 200-300" with at most `most` ranges, then how many more.
std::string ranges_text(const std::vector<SeedRange>& ranges, size_t most = 8) {
  // With ten ranges and `most` at 8, the first eight are written out and ", and 2 more" follows.
  // An empty list gives an empty text, so callers choose their own word for that case.
  std::string text;
  for (size_t i = 0; i < std::min(most, ranges.size()); ++i) text += (i ? ", " : "") + range_text(ranges[i]);
  if (ranges.size() > most) text += ", and " + std::to_string(ranges.size() - most) + " more";
  return text;
}

// Ranges that overlap would have their shared seeds counted twice. The sum is 64 bits wide because
// the full set of 32-bit seeds, 2^32 of them, does not fit in 32 bits.
std::uint64_t seeds_in(const std::vector<SeedRange>& ranges) {
  std::uint64_t seeds = 0;
  for (const SeedRange& range : ranges) seeds += range.size();
  return seeds;
}

// The seeds done for every one of the settings keys.
std::vector<SeedRange> done_for_all(Atlas& atlas, const std::vector<std::string>& keys, std::string& error) {
  // Needs at least one key. Each further key narrows the result: 1-100 done for one and 51-150 for
  // the next leaves 51-100. A seed done for only some of the settings is therefore surveyed again
  // for all of them. After an error the result means nothing, so the caller looks at `error`
  // first.
  std::vector<SeedRange> done = atlas.done_ranges(keys.front(), error);
  for (size_t i = 1; i < keys.size() && error.empty(); ++i) done = common_ranges(done, atlas.done_ranges(keys[i], error));
  return done;
}

// One transaction's seeds surveyed in parallel: the rows of the seeds that
// went well, and those seeds' ranges.
struct SurveyedPart {
  // Seed by seed in the order of the list, and within a seed in the order of the combinations.
  std::vector<SurveyRow> rows;
  std::vector<SeedRange> done;
  BatchSummary summary;
};

// Runs are numbered seed by seed: run = seed position * number of combinations + combination. With
// 3 combinations, run 7 is the third seed (position 2) with combination 1. The workers and the
// collecting loop below both rely on this numbering.
SurveyedPart survey_part(const SeedList& seeds, const std::vector<Options>& combinations, int jobs, Progress& progress) {
  const std::uint64_t runs = seeds.size() * combinations.size();
  // Full size from the start, so that each run writes its own element without a lock and nothing
  // moves while the jobs are working.
  std::vector<SurveyRow> rows(runs);
  // Set when a run gave its row: a run that ran out of memory may be made
  // again by another job, and one that failed for good stays unset.
  auto made = std::make_unique<std::atomic<bool>[]>(runs);
  BatchSettings batch;
  batch.command = "atlas add";
  batch.jobs = jobs;
  batch.progress = &progress;  // counts each row as it is made, not a transaction at a time
  // Makes the batch's indices count runs rather than seeds, which the `index %
  // combinations.size()` below depends on.
  batch.runs_per_seed = combinations.size();
  SurveyedPart part;
  // Each call of the outer lambda makes a separate Surveyor, which the worker it returns keeps
  // alive; copies of that worker share it. The rows, flags and combinations are held by reference,
  // so no worker may outlive this function.
  part.summary = run_batch(seeds, batch, [&] {
    auto surveyor = std::make_shared<Surveyor>();
    return [surveyor, &rows, &made, &combinations](std::uint64_t index, std::int32_t seed) {
      SeedOutcome outcome;
      if (const std::error_code error = surveyor->survey(seed, combinations[index % combinations.size()], rows[index])) {
        outcome.error = error.message();
        outcome.out_of_memory = error == std::errc::not_enough_memory;
      } else {
        // Set only after survey() has succeeded, so a set flag means that rows[index] is complete.
        made[index] = true;
      }
      return outcome;
    };
  });
  // Holds the seeds that failed and those that an interrupt kept from starting: both lack a row,
  // and neither may be recorded as done.
  std::vector<SeedRange> failed_seeds;
  for (std::uint64_t seed = 0; seed < seeds.size(); ++seed) {
    // An interrupted part keeps the seeds it finished: the seeds not started are not done.
    bool seed_failed = false;
    // One missing row is enough to leave out the whole seed, because the done ranges are recorded
    // for all the settings together. With 2 combinations, the seed at position 3 needs runs 6 and
    // 7.
    for (std::uint64_t run = 0; run < combinations.size(); ++run) seed_failed |= !made[seed * combinations.size() + run];
    if (seed_failed) {
      failed_seeds.push_back({seeds.at(seed), seeds.at(seed)});
    } else {
      // Rows of a seed with a missing run are dropped even where its other runs went well, so that
      // the rows handed to the atlas match the ranges marked done.
      for (std::uint64_t run = 0; run < combinations.size(); ++run)
        part.rows.push_back(rows[seed * combinations.size() + run]);
    }
  }
  // The done seeds are the part less the failed ones: 1-10 with 4 and 7 missing leaves 1-3, 5-6
  // and 8-10.
  const SeedList done = seeds_not_done(seeds, joined_ranges(failed_seeds));
  part.done = done.ranges();
  return part;
}

// Seeds, shard and settings are all checked before the database is opened, so a mistyped command
// does not create one. After that the work goes part by part: survey, store, count.
int run_add(AddArguments& arguments) {
  SeedList seeds;
  std::string error;
  // The shard is taken from the list that the words gave, so the words must be read first.
  if (!read_seed_words(arguments.words, seeds, error) || !take_shard(arguments.shard, seeds, error))
    return report_usage_error("atlas add", error);
  std::vector<Options> combinations;
  if (const auto bad = read_setting_sweep(arguments.settings, Options{}, combinations))
    return report_usage_error("atlas add", *bad);
  // The keys stand in the order of the combinations, which is also the order of the rows within
  // each seed.
  std::vector<std::string> keys;
  for (const Options& options : combinations) keys.push_back(settings_key(options));

  Atlas atlas;
  // `true` is for making the database when it is missing; status and gallery pass false. The comma
  // reports the error first and then makes EXIT_BAD_FILE the returned value.
  if (!atlas.open(arguments.atlas, true, error)) return report_file_error(arguments.atlas, error), EXIT_BAD_FILE;
  const std::vector<SeedRange> done = done_for_all(atlas, keys, error);
  if (!error.empty()) return report_file_error(arguments.atlas, error), EXIT_BAD_FILE;
  const SeedList rest = seeds_not_done(seeds, done);
  if (rest.empty()) {
    std::fprintf(stderr, "zorvtool atlas add: %s holds all %llu seeds of the list already\n", arguments.atlas.c_str(),
                 static_cast<unsigned long long>(seeds.size()));
    return 0;
  }
  if (rest.size() < seeds.size())
    std::fprintf(stderr, "zorvtool atlas add: %llu of %llu seeds done already; surveying the rest\n",
                 static_cast<unsigned long long>(seeds.size() - rest.size()),
                 static_cast<unsigned long long>(seeds.size()));

  // Set up before the first batch, so that an interrupt ends the batch with its summary marked
  // stopped and the finished seeds can still be stored.
  stop_batches_on_interrupt(MOST_BATCH_JOBS);
  // One Progress spans all the parts. It counts rows, so its unit is called seeds only when there
  // is a single combination and the two numbers agree.
  Progress progress("atlas add", combinations.size() == 1 ? "seeds" : "rows", rest.size() * combinations.size(),
                    Progress::style_for_standard_error(arguments.quiet));
  // With 3 combinations a part has 2048 / 3 = 682 seeds, or 2046 rows. With more than 2048
  // combinations the division gives 0, and the loop below would never advance without the minimum
  // of 1.
  const std::uint64_t seeds_per_part = std::max<std::uint64_t>(1, ROWS_PER_TRANSACTION / combinations.size());
  std::uint64_t surveyed = 0, failed = 0;
  bool stopped = false;
  // A stopped part still goes through the whole body, so its finished seeds are stored before the
  // loop ends.
  for (std::uint64_t begin = 0; begin < rest.size() && !stopped; begin += seeds_per_part) {
    const SeedList part_seeds = rest.slice(begin, std::min(rest.size(), begin + seeds_per_part));
    const SurveyedPart part = survey_part(part_seeds, combinations, arguments.jobs, progress);
    stopped = part.summary.stopped;
    // Rows and done ranges go in with one call, so that a seed is not marked done apart from its
    // rows.
    if (!atlas.add(part.rows, part.done, keys, error)) {
      progress.finish(false);
      report_file_error(arguments.atlas, "cannot write: " + error);
      return EXIT_BAD_FILE;
    }
    const std::uint64_t part_done = seeds_in(part.done);
    surveyed += part_done;
    // In a stopped part the missing seeds may simply not have been started, so they are not
    // counted as failures. In a full part of 2048 seeds with 2045 done, 3 have failed.
    if (!stopped) failed += part_seeds.size() - part_done;
  }
  progress.finish(!stopped && failed == 0);
  // Done once after all the parts, and after an interrupt as well, which is why it comes before
  // the tests of `stopped` and `failed`.
  if (!atlas.join_done_ranges(error)) return report_file_error(arguments.atlas, "cannot write: " + error), EXIT_BAD_FILE;
  if (stopped) {
    std::fprintf(stderr, "zorvtool atlas add: interrupted: %llu of %llu seeds done (the rest on the next run)\n",
                 static_cast<unsigned long long>(surveyed), static_cast<unsigned long long>(rest.size()));
    return EXIT_INTERRUPTED;
  }
  // The seeds that went well are already stored. The failed ones are not marked done, so the next
  // run finds them in `rest` again; the exit status tells a script that such a run is needed.
  if (failed > 0) {
    std::fprintf(stderr, "zorvtool atlas add: %llu seeds failed (not done; run again to retry them)\n",
                 static_cast<unsigned long long>(failed));
    return EXIT_BAD_FILE;
  }
  return 0;
}

// Without words there is no list to compare with, and the "of the list" lines are left out.
struct StatusArguments {
  std::string atlas;
  std::vector<std::string> words;
};

int run_status(StatusArguments& arguments) {
  SeedList seeds;
  std::string error;
  if (!arguments.words.empty() && !read_seed_words(arguments.words, seeds, error))
    return report_usage_error("atlas status", error);
  Atlas atlas;
  if (!atlas.open(arguments.atlas, false, error)) return report_file_error(arguments.atlas, error), EXIT_BAD_FILE;
  // Both reads report through the same `error`, which is tested once before anything is printed.
  const std::int64_t rows = atlas.row_count(error);
  const std::vector<std::string> keys = atlas.settings(error);
  if (!error.empty()) return report_file_error(arguments.atlas, error), EXIT_BAD_FILE;
  std::printf("%s: %lld rows, %zu combination%s of settings\n", arguments.atlas.c_str(), static_cast<long long>(rows),
              keys.size(), keys.size() == 1 ? "" : "s");
  for (const std::string& key : keys) {
    const std::vector<SeedRange> done = atlas.done_ranges(key, error);
    // The text made by ranges_text is a temporary that lives until the whole printf call has
    // ended, so its c_str() stays valid there.
    std::printf("%s: %llu seeds done: %s\n", key.c_str(), static_cast<unsigned long long>(seeds_in(done)),
                done.empty() ? "none" : ranges_text(done).c_str());
    if (!arguments.words.empty()) {
      // Counts only the list's own seeds: a list of 1-200 against 151-400 done gives 50 of 200, or
      // 25.0 %.
      const std::uint64_t of_list = seeds_done(seeds, done);
      std::printf("  of the list: %llu of %llu seeds done (%.1f %%)\n", static_cast<unsigned long long>(of_list),
                  static_cast<unsigned long long>(seeds.size()), 100.0 * double(of_list) / double(seeds.size()));
    }
  }
  if (!error.empty()) return report_file_error(arguments.atlas, error), EXIT_BAD_FILE;
  // The printed lines are this command's whole result, so output that could not be written counts
  // as a failure.
  return standard_output_written() ? 0 : EXIT_BAD_FILE;
}

// settings_differ is a text and not a flag, so the user has to type the word "ok" to merge atlases
// made with different settings.
struct MergeArguments {
  std::string out;
  std::vector<std::string> inputs;
  std::string settings_differ;
};

int run_merge(const MergeArguments& arguments) {
  // Any other word is refused before a file is touched. From here on a text that is not empty can
  // only be "ok", so the call below needs to test only for emptiness.
  if (!arguments.settings_differ.empty() && arguments.settings_differ != "ok")
    return report_usage_error("atlas merge", "--settings-differ takes only 'ok', not '" + arguments.settings_differ + "'");
  MergeReport report;
  std::string error;
  if (!merge_atlases(arguments.out, arguments.inputs, !arguments.settings_differ.empty(), report, error)) {
    std::fprintf(stderr, "zorvtool: %s\n", error.c_str());
    return EXIT_BAD_FILE;
  }
  std::printf("%s: %zu atlas%s merged: %lld rows", arguments.out.c_str(), arguments.inputs.size(),
              arguments.inputs.size() == 1 ? "" : "es", static_cast<long long>(report.rows));
  // The number is passed in both cases; printf ignores arguments that its format does not use, so
  // the bare line end is fine when nothing overlaps.
  std::printf(report.overlaps ? ", %lld of them in more than one (the same in each)\n" : "\n",
              static_cast<long long>(report.overlaps));
  for (size_t i = 0; i < report.settings.size(); ++i) {
    // gaps[i] belongs to settings[i]. Gaps of 101-200 and 301-350 print as "gaps of 150 seeds:
    // 101-200, 301-350".
    const std::vector<SeedRange>& gaps = report.gaps[i];
    std::printf("%s: %s\n", report.settings[i].c_str(),
                gaps.empty() ? "no gaps"
                             : ("gaps of " + std::to_string(seeds_in(gaps)) + " seeds: " + ranges_text(gaps)).c_str());
  }
  return standard_output_written() ? 0 : EXIT_BAD_FILE;
}

struct GalleryArguments {
  std::string atlas;
  std::string site;
  std::string page = "page/";
  int count = 24;
  int jobs = 0;
  bool quiet = false;
};

// Makes the folder unless it is there; false with the reason.
bool make_folder(const std::string& path, std::string& error) {
  // mkdir makes a single level, so the parent must exist already; run_gallery therefore asks for
  // the site first and its thumbs folder second. A folder left by an earlier run is no error.
  if (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return true;
  error = std::strerror(errno);
  return false;
}

// The section's thumbnails, made and written in parallel.
BatchSummary write_thumbnails(const GallerySection& section, const std::string& site, const GalleryArguments& arguments) {
  // A seed can be among the best of several categories. Joining the one-seed ranges folds repeats
  // together, so the list names it once and its thumbnail is drawn once.
  std::vector<SeedRange> seeds;
  for (const std::vector<GalleryEntry>& entries : section.best)
    for (const GalleryEntry& entry : entries) seeds.push_back({entry.seed, entry.seed});
  SeedList list;
  for (const SeedRange& seed : joined_ranges(seeds)) list.add(seed);
  // One tile for each position in the list, sized before the batch starts, so that each worker
  // touches only the element of its own index.
  std::vector<SheetTile> tiles(list.size());
  SeedPictureSettings pictures;
  pictures.options = section.settings;
  pictures.tile = 162;  // 160 pixels inside the frame
  pictures.view.view = View::height;  // heights and water show at a glance
  pictures.view.legend = false;
  BatchSettings batch;
  batch.command = "atlas gallery";
  batch.unit = "thumbnails";
  batch.jobs = arguments.jobs;
  // Unlike survey_part, this hands the batch no Progress of its own, only the wish for quiet.
  batch.quiet = arguments.quiet;
  const BatchSummary summary = run_batch(list, batch, [&] {
    SeedWorker picture = seed_tile_worker(pictures, tiles);
    return [picture, &tiles, &site, &section](std::uint64_t index, std::int32_t seed) {
      SeedOutcome outcome = picture(index, seed);
      // A picture that failed leaves nothing to write; its outcome is passed on unchanged.
      if (!outcome.error.empty()) return outcome;
      // The name is made from the settings as well as the seed, since all sections write into the
      // same site and may share seeds.
      const std::string path = site + "/" + thumbnail_name(seed, section.settings);
      if (const std::error_code error = write_file_bytes(path, encode_png(tiles[index].picture)))
        outcome.error = path + ": " + error.message();
      // Frees the pixels as soon as the file is written; otherwise the pictures of the whole
      // section would stay in memory until the batch ended.
      tiles[index].picture = Picture{};
      return outcome;
    };
  });
  return summary;
}

// The index is written last, after the thumbnails of every section, so an interrupted run does not
// write a page that points to pictures it never made.
int run_gallery(const GalleryArguments& arguments) {
  Atlas atlas;
  std::string error;
  if (!atlas.open(arguments.atlas, false, error)) return report_file_error(arguments.atlas, error), EXIT_BAD_FILE;
  std::vector<GallerySection> sections;
  if (!gallery_sections(atlas, arguments.count, sections, error))
    return report_file_error(arguments.atlas, error), EXIT_BAD_FILE;
  // Tested before the folders are made, so an empty atlas leaves nothing behind on disk.
  if (sections.empty()) return report_file_error(arguments.atlas, "no rows to make a gallery of"), EXIT_BAD_FILE;
  // Drops one closing slash, so that "SITE/" and "SITE" give the same paths. A lone "/" is kept,
  // as it would otherwise become empty.
  const std::string site = arguments.site.size() > 1 && arguments.site.back() == '/'
                               ? arguments.site.substr(0, arguments.site.size() - 1) : arguments.site;
  if (!make_folder(site, error) || !make_folder(site + "/thumbs", error))
    return report_file_error(site, "cannot make the folder: " + error), EXIT_BAD_FILE;
  stop_batches_on_interrupt(MOST_BATCH_JOBS);
  std::uint64_t failed = 0, written = 0;
  for (const GallerySection& section : sections) {
    const BatchSummary summary = write_thumbnails(section, site, arguments);
    // After an interrupt this difference also includes thumbnails that were never started, but the
    // function then returns below without using `failed`.
    failed += summary.total - summary.done;
    written += summary.done;
    if (batch_stop_requested()) {
      std::fprintf(stderr, "zorvtool atlas gallery: interrupted: %llu thumbnails written, no %s/index.html\n",
                   static_cast<unsigned long long>(written), site.c_str());
      return EXIT_INTERRUPTED;
    }
  }
  // Only the file's own name goes on the page: "data/best.db" becomes "best.db", and a path
  // without a slash is used whole.
  const size_t slash = arguments.atlas.rfind('/');
  const std::string name = slash == std::string::npos ? arguments.atlas : arguments.atlas.substr(slash + 1);
  const std::string html = gallery_html(name, sections, arguments.page);
  const std::string index = site + "/index.html";
  if (const std::error_code write_error = write_file_bytes(index, std::vector<uint8_t>(html.begin(), html.end())))
    return report_file_error(index, "cannot write: " + write_error.message()), EXIT_BAD_FILE;
  // The page is written even when some thumbnails failed; the exit status and this message are
  // what tell of them.
  if (failed > 0) {
    std::fprintf(stderr, "zorvtool atlas gallery: %llu thumbnails failed\n", static_cast<unsigned long long>(failed));
    return EXIT_BAD_FILE;
  }
  std::fprintf(stderr, "zorvtool atlas gallery: wrote %s\n", index.c_str());
  return 0;
}

// The options are bound to the fields of `arguments` and filled in when the command line is
// parsed, after this function has returned. The lambda's copy of the shared_ptr keeps the fields
// alive until then. The three functions below work in the same way.
void add_atlas_gallery(CommandLine& commands, CLI::App& atlas) {
  auto arguments = std::make_shared<GalleryArguments>();
  CLI::App& gallery =
      commands.add_command_under(atlas, "gallery", GALLERY_DESCRIPTION, [arguments] { return run_gallery(*arguments); });
  gallery.add_option("ATLAS", arguments->atlas, "the database")->required()->type_name("ATLAS.db");
  gallery.add_option("-o,--output", arguments->site, "the site's folder (made when missing; required)")
      ->required()
      ->type_name("SITE/");
  gallery.add_option("--page", arguments->page, "the map maker page's address (default: page/)")->type_name("URL");
  // The range is checked during parsing, so run_gallery receives a count from 1 to 100.
  gallery.add_option("--count", arguments->count, "seeds per category, 1 to 100 (default: 24)")
      ->type_name("N")
      ->check(whole_number_from(1, 100));
  add_jobs_option(gallery, arguments->jobs);
  gallery.add_flag("-q,--quiet", arguments->quiet, "no progress on standard error");
}

void add_atlas_add(CommandLine& commands, CLI::App& atlas) {
  auto arguments = std::make_shared<AddArguments>();
  CLI::App& add = commands.add_command_under(atlas, "add", ADD_DESCRIPTION, [arguments] { return run_add(*arguments); });
  add.footer(BATCH_EXIT_STATUSES);
  add.add_option("ATLAS", arguments->atlas, "the database (made when missing)")->required()->type_name("ATLAS.db");
  // The seeds have no option of their own: the words left over after ATLAS and the options become
  // the list.
  commands.take_unplaced_words(add, arguments->words);
  add_shard_option(add, arguments->shard);
  add_setting_sweep_options(add, arguments->settings);
  add_jobs_option(add, arguments->jobs);
  add.add_flag("-q,--quiet", arguments->quiet, "no progress on standard error");
}

void add_atlas_status(CommandLine& commands, CLI::App& atlas) {
  auto arguments = std::make_shared<StatusArguments>();
  CLI::App& status =
      commands.add_command_under(atlas, "status", STATUS_DESCRIPTION, [arguments] { return run_status(*arguments); });
  status.add_option("ATLAS", arguments->atlas, "the database")->required()->type_name("ATLAS.db");
  // Not required, so the words may stay empty; run_status then reports on the atlas alone.
  commands.take_unplaced_words(status, arguments->words);
}

void add_atlas_merge(CommandLine& commands, CLI::App& atlas) {
  auto arguments = std::make_shared<MergeArguments>();
  CLI::App& merge =
      commands.add_command_under(atlas, "merge", MERGE_DESCRIPTION, [arguments] { return run_merge(*arguments); });
  // Words without an option name are given out in the order of these declarations: the first
  // becomes OUT and the rest are the INs. Swapping the two would change which file is written.
  merge.add_option("OUT", arguments->out, "the merged database to write")->required()->type_name("OUT.db");
  merge.add_option("IN", arguments->inputs, "the atlases to merge")->required()->type_name("IN.db");
  merge.add_option("--settings-differ", arguments->settings_differ, "ok: merge atlases made with other settings")
      ->type_name("ok");
}

}  // namespace

// The atlas command does nothing by itself: its own action, for a call that names no subcommand,
// is a usage error. The work is in the four subcommands added under it.
void add_atlas_command(CommandLine& commands) {
  CLI::App& atlas = commands.add_command(
      "atlas",
      "a database of surveyed seeds: atlas add|status|merge|gallery\n"
      "zorvtool atlas COMMAND [OPTION...]\n"
      "Surveys seeds into an SQLite database, shard by shard on many machines,\n"
      "merges the parts, tells how much is done and makes a gallery of the best.",
      [] { return report_usage_error("atlas", "give a command: add, status, merge or gallery"); });
  add_atlas_add(commands, atlas);
  add_atlas_status(commands, atlas);
  add_atlas_merge(commands, atlas);
  add_atlas_gallery(commands, atlas);
}

}  // namespace zorv
