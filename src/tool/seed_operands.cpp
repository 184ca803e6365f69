/*
 * Holds the pieces of command line shared by commands that work through many seeds: option
 * declarations, value checks and the readers that turn the parsed text into a seed list. A caller
 * first fills the list with read_seed_words and then narrows it with take_shard, which replaces
 * the list in place. Both readers return false with a message and leave the list as it was on
 * failure.
 */
#include "batch/batch.h"
#include "tool/tool.h"

namespace zorv {

const char* const BATCH_EXIT_STATUSES =
    "Exit status: 0 on success, 1 if any seed or file failed (the others are\n"
    "still done), 2 on a usage error, 130 when stopped by Ctrl-C (the maps and\n"
    "rows already done are whole; no temporary file is left).";

bool read_seed_words(const std::vector<std::string>& words, SeedList& seeds, std::string& error) {
  // Option-like words are caught before the seed parser sees them, so a mistyped option is named
  // as such. A lone "-" is let through to the parser.
  for (const std::string& word : words)
    if (word.size() > 1 && word[0] == '-' && !looks_like_negative_seed_list(word)) {
      // Cuts a value off the name: "--foo=3" is reported as '--foo'. Without an '=', find gives
      // npos and substr keeps the whole word.
      error = "unknown option '" + word.substr(0, word.find('=')) + "'";
      return false;
    }
  const SeedListParse parse = parse_seed_list(words);
  if (!parse.ok()) {
    error = parse.error;
    return false;
  }
  seeds = parse.seeds;
  return true;
}

CLI::Validator whole_number_from(int low, int high) {
  return CLI::Validator(
      [low, high](const std::string& text) -> std::string {
        // Nine digits at most keeps std::stoi within a 32-bit int, as 999999999 is below
        // 2147483647. A sign is no digit, so negative numbers fail, while leading zeros pass:
        // "007" is 7.
        const bool digits =
            !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
        if (digits && std::stoi(text) >= low && std::stoi(text) <= high) return "";
        return "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not '" + text +
               "'";
      },
      "");
}

CLI::Validator one_of_views() {
  return CLI::Validator(
      [](const std::string& view) {
        return view == "top" || view == "height" || view == "iso" ? ""
                                                                  : "must be top, height or iso, not '" + view + "'";
      },
      "");
}

void add_jobs_option(CLI::App& command, int& jobs) {
  // CLI11 checks given values, not the initial one, so a caller's starting 0 survives as "not
  // given" although the range begins at 1.
  command
      .add_option("-j,--jobs", jobs,
                  "maps made at once (default: the CPUs this process may use that are free, read before each map)")
      ->type_name("N")
      ->check(whole_number_from(1, MOST_BATCH_JOBS));
}

void add_shard_option(CLI::App& command, std::string& shard) {
  command.add_option("--shard", shard, "only the K-th of N near-equal contiguous parts of SEEDS (1/4 ... 4/4)")
      ->type_name("K/N");
}

bool take_shard(const std::string& shard, SeedList& seeds, std::string& error) {
  if (shard.empty()) return true;
  const ShardParse parse = parse_shard(shard);
  if (!parse.ok()) {
    error = "--shard: " + parse.error;
    return false;
  }
  seeds = seed_list_part(seeds, parse.part, parse.parts);
  return true;
}

}  // namespace zorv
