// The seed atlas: survey rows kept in an SQLite file, with the seed ranges
// already done for each combination of settings, so that many tasks can
// survey parts of a list into their own files, continue after being killed,
// and be merged into one. The schema is README's "The atlas database".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "atlas/sqlite.h"
#include "survey/survey.h"
#include "zorv/seeds.hpp"

namespace zorv {

// The format's name in the atlas_meta table; another one is refused.
inline constexpr const char ATLAS_FORMAT[] = "zorvtool atlas 1";

// A row's settings as zorvtool's options write them: "--fort east --relief 1
// --sea 0 --trees 1", and " --no-fort" when the fort is left out.
std::string settings_key(const Options& options);

// The ranges sorted by their first seed, overlapping and adjacent ones joined.
std::vector<SeedRange> joined_ranges(std::vector<SeedRange> ranges);

// The seeds of the list that are in none of the done ranges (sorted and
// joined), in the list's order.
SeedList seeds_not_done(const SeedList& seeds, const std::vector<SeedRange>& done);

// How many seeds of the list lie in the done ranges (sorted and joined).
std::uint64_t seeds_done(const SeedList& seeds, const std::vector<SeedRange>& done);

// The seeds in both lists of ranges (each sorted and joined), sorted and joined.
std::vector<SeedRange> common_ranges(const std::vector<SeedRange>& a, const std::vector<SeedRange>& b);

// The ranges missing between the lowest and the highest done seed.
std::vector<SeedRange> gaps_between(const std::vector<SeedRange>& done);

class Atlas {
 public:
  // Opens an atlas; with create, makes the file and its tables when there is
  // no file yet. False, with the reason, for a file that is not an atlas of
  // this format and these columns (nothing in it is changed).
  bool open(const std::string& path, bool create, std::string& error);

  // The settings keys the atlas has done ranges for, sorted.
  std::vector<std::string> settings(std::string& error);
  // The done ranges of one settings key, sorted and joined.
  std::vector<SeedRange> done_ranges(const std::string& settings, std::string& error);
  std::int64_t row_count(std::string& error);

  // In one transaction: the rows, and the ranges as done for every key.
  bool add(const std::vector<SurveyRow>& rows, const std::vector<SeedRange>& done,
           const std::vector<std::string>& settings, std::string& error);
  // Rewrites the done ranges of every key joined (after many small commits).
  bool join_done_ranges(std::string& error);

  Database& database() { return db_; }

 private:
  Database db_;
};

struct MergeReport {
  std::int64_t rows = 0;      // in the merged atlas
  std::int64_t overlaps = 0;  // rows found in more than one input (equal in each)
  std::vector<std::string> settings;
  std::vector<std::vector<SeedRange>> gaps;  // per settings key
};

// Merges the inputs into a new atlas at out (replacing it whole when every
// input is sound, leaving it untouched otherwise). Inputs whose settings
// differ are refused unless settings_may_differ; rows that disagree are an
// error naming the seed and the files.
bool merge_atlases(const std::string& out, const std::vector<std::string>& inputs, bool settings_may_differ,
                   MergeReport& report, std::string& error);

}  // namespace zorv
