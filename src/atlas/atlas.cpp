/*
 * Keeps survey rows and the seed ranges already surveyed in an SQLite file, computes with those
 * ranges, and merges several such files into one. Ranges are filed under the text from
 * settings_key(), and the range functions rely on the sorted, joined form that joined_ranges()
 * produces. Atlas::open() comes first: it builds the tables in a new file and refuses one whose
 * recorded format or columns differ. merge_atlases() checks its inputs, copies them one at a time
 * into a hidden file, joins the ranges and renames the result over the target. Failures travel in
 * the caller's error string, which has to start out empty.
 */
#include "atlas/atlas.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "output/output_file.h"
#include "zorv/settings.hpp"

namespace zorv {

namespace {

// A row is known by its seed and its settings.
const char* const KEY_COLUMNS[] = {"seed", "fort_side", "relief", "sea", "tree_density", "no_fort"};

// The key names are spelled out again in the PRIMARY KEY of schema_sql() and in the USING lists of
// the merge, so a change to KEY_COLUMNS has to be made there too.
bool is_key(const char* name) {
  return std::any_of(std::begin(KEY_COLUMNS), std::end(KEY_COLUMNS),
                     [name](const char* key) { return std::strcmp(key, name) == 0; });
}

// The type matters because add() binds each value as a string: the column's affinity makes SQLite
// store text that looks like a number as a number, so that sorting and comparing are numeric.
const char* sql_type(SurveyKind kind) {
  switch (kind) {
    case SurveyKind::flag:
      return "INTEGER";
    case SurveyKind::text:
      return "TEXT";
    default:
      return "NUMERIC";
  }
}

// The order is part of the result: open() compares this string with the one stored in the file.
std::string column_list() {
  std::string names;
  for (const SurveyColumnInfo& column : survey_columns()) names.append(names.empty() ? "" : ",").append(column.name);
  return names;
}

// The column list is stored beside the format name so that open() can compare both later. WITHOUT
// ROWID keeps the rows in the primary key's own tree, and the index serves the lookup of ranges by
// settings.
std::string schema_sql() {
  std::string rows = "CREATE TABLE survey_rows (";
  for (const SurveyColumnInfo& column : survey_columns())
    rows.append(column.name).append(" ").append(sql_type(column.kind)).append(" NOT NULL, ");
  rows += "PRIMARY KEY (seed, fort_side, relief, sea, tree_density, no_fort)) WITHOUT ROWID;\n";
  return "CREATE TABLE atlas_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);\n"
         "INSERT INTO atlas_meta VALUES ('format', '" + std::string(ATLAS_FORMAT) + "'), ('columns', '" +
         column_list() + "');\n" + rows +
         "CREATE TABLE done_ranges (first_seed INTEGER NOT NULL, last_seed INTEGER NOT NULL, settings TEXT NOT NULL);\n"
         "CREATE INDEX done_ranges_by_settings ON done_ranges (settings, first_seed);\n";
}

// An empty result means either a missing key or a failed query; error tells them apart, as it
// stays empty when only the key is missing.
std::string meta_value(Database& db, const char* key, std::string& error) {
  Statement read = db.prepare("SELECT value FROM atlas_meta WHERE key = ?");
  if (!read.error().empty()) {
    error = read.error();
    return "";
  }
  read.bind(1, std::string(key));
  if (read.step()) return read.text(0);
  error = read.error();
  return "";
}

// A file of zero bytes counts as no atlas yet. When stat fails for a reason other than ENOENT the
// answer is false, so that opening the database gets to report the trouble.
bool file_is_empty_or_missing(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) != 0 ? errno == ENOENT : info.st_size == 0;
}

// SQLite derives the journal's name from the database's name in this way, so the two must be
// removed together.
std::string journal_of(const std::string& database) { return database + "-journal"; }

// The hidden file a merge is built in, beside its target.
std::string hidden_name_beside(const std::string& target) {
  // The folder is the target's own, since rename() cannot move a file across file systems.
  // "out/a.db" gives "out", "a.db" gives ".", and "/a.db" gives an empty folder, to which the next
  // line adds the slash.
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "" : target.substr(0, slash);
  const std::string pattern_text = folder + "/" + TEMPORARY_NAME_PREFIX + "atlas-XXXXXX";
  std::vector<char> pattern(pattern_text.begin(), pattern_text.end());
  pattern.push_back('\0');
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return "";
  // The merged atlas gets the mode a new file gets, not mkstemp's 0600.
  const mode_t mask = umask(0);
  // umask() can only be read by setting it, so the process's mask is put back at once.
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  const std::string name = pattern.data();
  if (zorv_temporary_name_made) {
    zorv_temporary_name_made(name.c_str());
    // SQLite's rollback journal beside it, so that an interrupt removes it too.
    zorv_temporary_name_made(journal_of(name).c_str());
  }
  return name;
}

// The hidden file's names are no longer the interrupt handler's to remove.
void hidden_name_gone(const std::string& name) {
  if (!zorv_temporary_name_gone) return;
  zorv_temporary_name_gone(name.c_str());
  zorv_temporary_name_gone(journal_of(name).c_str());
}

// The files are unlinked before their names are withdrawn, so an interrupt between the two steps
// still finds them listed.
void forget_hidden(const std::string& name) {
  unlink(name.c_str());
  unlink(journal_of(name).c_str());
  hidden_name_gone(name);
}

// SQL writes a quote inside a string as two: it's becomes 'it''s'.
std::string quoted_sql(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

// This text is stored in done_ranges and matched by equality. A different order or spelling would
// no longer find the ranges that existing atlases hold.
std::string settings_key(const Options& options) {
  std::string key = "--fort " + setting_text(options, "fort") + " --relief " + setting_text(options, "relief") +
                    " --sea " + setting_text(options, "sea") + " --trees " + setting_text(options, "trees");
  if (options.no_fort) key += " --no-fort";
  return key;
}

std::vector<SeedRange> joined_ranges(std::vector<SeedRange> ranges) {
  std::sort(ranges.begin(), ranges.end(), [](SeedRange a, SeedRange b) { return a.first < b.first; });
  std::vector<SeedRange> joined;
  for (const SeedRange& range : ranges) {
    // Adding 1 also joins neighbours: {1,5}, {6,9} and {8,12} become {1,12}. The sum is taken in
    // 64 bits because last may be the largest 32-bit seed.
    if (!joined.empty() && std::int64_t{range.first} <= std::int64_t{joined.back().last} + 1)
      joined.back().last = std::max(joined.back().last, range.last);
    else
      joined.push_back(range);
  }
  return joined;
}

SeedList seeds_not_done(const SeedList& seeds, const std::vector<SeedRange>& done) {
  SeedList rest;
  for (const SeedRange& range : seeds.ranges()) {
    std::int64_t next = range.first;  // the first seed of the range not yet placed
    auto first_done = std::upper_bound(done.begin(), done.end(), range.first,
                                       [](std::int32_t seed, SeedRange d) { return seed < d.first; });
    // upper_bound finds the first done range that starts after range.first; the one before it may
    // still reach into the range.
    if (first_done != done.begin()) --first_done;
    for (auto d = first_done; d != done.end() && d->first <= range.last; ++d) {
      if (d->last < next) continue;
      if (d->first > next) rest.add({static_cast<std::int32_t>(next), d->first - 1});
      // In 64 bits this may pass the largest 32-bit seed, and the test after the loop then adds
      // nothing.
      next = std::int64_t{d->last} + 1;
    }
    if (next <= range.last) rest.add({static_cast<std::int32_t>(next), range.last});
  }
  return rest;
}

std::uint64_t seeds_done(const SeedList& seeds, const std::vector<SeedRange>& done) {
  return seeds.size() - seeds_not_done(seeds, done).size();
}

// Steps through both lists at once. {1,10} against {3,4} and {8,12} gives {3,4} and {8,10}.
std::vector<SeedRange> common_ranges(const std::vector<SeedRange>& a, const std::vector<SeedRange>& b) {
  std::vector<SeedRange> common;
  for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    const std::int32_t first = std::max(a[i].first, b[j].first), last = std::min(a[i].last, b[j].last);
    if (first <= last) common.push_back({first, last});
    // The range that ends first cannot meet anything later in the other list, so it is the one to
    // leave behind.
    if (a[i].last < b[j].last)
      ++i;
    else
      ++j;
  }
  return common;
}

// {1,5} and {9,12} give {6,8}. The input must be joined, or neighbouring ranges would yield a gap
// whose first seed is above its last; fewer than two ranges have no gaps.
std::vector<SeedRange> gaps_between(const std::vector<SeedRange>& done) {
  std::vector<SeedRange> gaps;
  for (size_t i = 1; i < done.size(); ++i) gaps.push_back({done[i - 1].last + 1, done[i].first - 1});
  return gaps;
}

bool Atlas::open(const std::string& path, bool create, std::string& error) {
  const bool fresh = create && file_is_empty_or_missing(path);
  if (!create && file_is_empty_or_missing(path)) {
    error = "no atlas here (make one with 'zorvtool atlas add')";
    return false;
  }
  if (!db_.open(path, fresh, error)) return false;
  // One transaction makes the tables, so an interrupted creation does not leave half a schema that
  // a later open would refuse.
  if (fresh) return db_.run("BEGIN;\n" + schema_sql() + "COMMIT;", error);
  std::string problem;
  const std::string format = meta_value(db_, "format", problem);
  // A file that is no database, a database without atlas_meta and another format all end up here;
  // problem holds SQLite's message, which singles out the first case.
  if (format != ATLAS_FORMAT) {
    error = problem.find("not a database") != std::string::npos
                ? "not an atlas: " + problem
                : "not an atlas of this zorvtool (it reads '" + std::string(ATLAS_FORMAT) + "'" +
                      (format.empty() ? "" : ", the file is '" + format + "'") + ")";
    db_.close();
    return false;
  }
  // The match has to be exact, order included, because add() inserts values by position and the
  // merge copies rows with SELECT *.
  if (meta_value(db_, "columns", problem) != column_list()) {
    error = "an atlas of other survey columns (made by another version of zorvtool): merge or add into a new atlas";
    db_.close();
    return false;
  }
  return true;
}

// The sorted, distinct order lets merge_atlases() compare the settings of two atlases with a plain
// inequality.
std::vector<std::string> Atlas::settings(std::string& error) {
  std::vector<std::string> keys;
  Statement read = db_.prepare("SELECT DISTINCT settings FROM done_ranges ORDER BY settings");
  while (read.step()) keys.push_back(read.text(0));
  if (!read.error().empty()) error = read.error();
  return keys;
}

// The table may hold overlapping ranges in any order, so they are joined here on each read.
std::vector<SeedRange> Atlas::done_ranges(const std::string& settings, std::string& error) {
  std::vector<SeedRange> ranges;
  Statement read = db_.prepare("SELECT first_seed, last_seed FROM done_ranges WHERE settings = ?");
  read.bind(1, settings);
  while (read.step())
    ranges.push_back({static_cast<std::int32_t>(read.integer(0)), static_cast<std::int32_t>(read.integer(1))});
  if (!read.error().empty()) error = read.error();
  return joined_ranges(std::move(ranges));
}

// Returns 0 on failure as well as for an empty table, so the caller has to look at error.
std::int64_t Atlas::row_count(std::string& error) {
  Statement count = db_.prepare("SELECT count(*) FROM survey_rows");
  if (count.step()) return count.integer(0);
  error = count.error();
  return 0;
}

bool Atlas::add(const std::vector<SurveyRow>& rows, const std::vector<SeedRange>& done,
                const std::vector<std::string>& settings, std::string& error) {
  // IMMEDIATE takes the write lock now, so a competing writer is met here and not halfway through
  // the inserts. Sharing one transaction means that no range is marked done without its rows.
  if (!db_.run("BEGIN IMMEDIATE", error)) return false;
  const size_t columns = survey_columns().size();
  // REPLACE lets a seed be surveyed again with the same settings: the new row takes the old one's
  // place.
  std::string sql = "INSERT OR REPLACE INTO survey_rows VALUES (?";
  for (size_t i = 1; i < columns; ++i) sql += ",?";
  Statement insert = db_.prepare(sql + ")");
  Statement mark = db_.prepare("INSERT INTO done_ranges VALUES (?, ?, ?)");
  bool ok = insert.error().empty() && mark.error().empty();
  for (size_t r = 0; ok && r < rows.size(); ++r) {
    const std::vector<std::string> values = survey_values(rows[r]);
    for (size_t i = 0; i < values.size(); ++i) insert.bind(static_cast<int>(i + 1), values[i]);
    insert.step();
    ok = insert.error().empty();
    insert.reset();
  }
  // One counter runs over each pair of range and key: with 3 ranges and 2 keys, i = 4 is range 1
  // of key 1. If either list is empty the loop does not run, so nothing is divided by zero.
  for (size_t i = 0; ok && i < done.size() * settings.size(); ++i) {
    mark.bind(1, std::int64_t{done[i % done.size()].first});
    mark.bind(2, std::int64_t{done[i % done.size()].last});
    mark.bind(3, settings[i / done.size()]);
    mark.step();
    ok = mark.error().empty();
    mark.reset();
  }
  if (!ok) {
    error = !insert.error().empty() ? insert.error() : mark.error();
    // The outcome of the rollback goes to a separate string, to keep the first error for the
    // caller.
    std::string ignored;
    db_.run("ROLLBACK", ignored);
    return false;
  }
  return db_.run("COMMIT", error);
}

bool Atlas::join_done_ranges(std::string& error) {
  const std::vector<std::string> keys = settings(error);
  if (!error.empty() || !db_.run("BEGIN IMMEDIATE", error)) return false;
  for (const std::string& key : keys) {
    // The joined ranges are read into memory before the old ones are deleted; both happen in the
    // transaction, so a failure restores the old ranges.
    const std::vector<SeedRange> joined = done_ranges(key, error);
    if (!error.empty()) break;
    if (!db_.run("DELETE FROM done_ranges WHERE settings = " + quoted_sql(key), error)) break;
    Statement mark = db_.prepare("INSERT INTO done_ranges VALUES (?, ?, ?)");
    for (const SeedRange& range : joined) {
      mark.bind(1, std::int64_t{range.first});
      mark.bind(2, std::int64_t{range.last});
      mark.bind(3, key);
      mark.step();
      if (!mark.error().empty()) break;
      mark.reset();
    }
    // The break inside the loop above leaves only that loop; this test carries the failure out to
    // the rollback.
    if (!mark.error().empty()) {
      error = mark.error();
      break;
    }
  }
  std::string ignored;
  if (!error.empty()) return db_.run("ROLLBACK", ignored), false;
  return db_.run("COMMIT", error);
}

namespace {

// The first row of source that disagrees with main's row of the same seed
// and settings, as "seed S (settings)"; empty when none does.
std::string first_disagreement(Database& db, std::string& error) {
  // Builds one condition over the columns outside the key, of the form "s.x IS NOT m.x OR s.y IS
  // NOT m.y".
  std::string differs;
  for (const SurveyColumnInfo& column : survey_columns())
    if (!is_key(column.name))
      differs.append(differs.empty() ? "" : " OR ").append("s.").append(column.name).append(" IS NOT m.").append(column.name);
  Statement find = db.prepare(
      "SELECT s.seed, s.fort_side, s.relief, s.sea, s.tree_density, s.no_fort FROM source.survey_rows s "
      "JOIN main.survey_rows m "
      "USING (seed, fort_side, relief, sea, tree_density, no_fort) WHERE " + differs + " LIMIT 1");
  if (find.step()) {
    return "seed " + find.text(0) + " (--fort " + find.text(1) + " --relief " + find.text(2) + " --sea " +
           find.text(3) + " --trees " + find.text(4) + (find.integer(5) ? " --no-fort" : "") + ")";
  }
  error = find.error();
  return "";
}

std::int64_t count_of(Database& db, const std::string& sql, std::string& error) {
  Statement count = db.prepare(sql);
  if (count.step()) return count.integer(0);
  error = count.error();
  return 0;
}

// Checks, counts and copies one input in a single transaction. The overlaps must be counted before
// the insert, since afterwards each source row would have a match in main.
bool merge_one(Atlas& merged, const std::string& input, MergeReport& report, std::string& error) {
  Database& db = merged.database();
  if (!db.attach(input, "source", error)) return false;
  bool ok = db.run("BEGIN", error);
  if (ok) {
    const std::string disagreement = first_disagreement(db, error);
    if (!disagreement.empty()) error = disagreement + " differs from the same row in an earlier atlas";
    ok = error.empty();
  }
  if (ok)
    report.overlaps += count_of(db,
                                "SELECT count(*) FROM source.survey_rows JOIN main.survey_rows "
                                "USING (seed, fort_side, relief, sea, tree_density, no_fort)",
                                error);
  // Rows already present were found equal above, so IGNORE loses nothing by skipping them. The
  // ranges are copied as they are and may overlap until join_done_ranges() runs.
  ok = ok && error.empty() && db.run("INSERT OR IGNORE INTO main.survey_rows SELECT * FROM source.survey_rows", error) &&
       db.run("INSERT INTO main.done_ranges SELECT * FROM source.done_ranges", error) && db.run("COMMIT", error);
  std::string ignored;
  if (!ok) db.run("ROLLBACK", ignored);
  // SQLite refuses to detach inside a transaction, so this follows the commit or rollback. It
  // frees the name "source" for the next input.
  db.run("DETACH DATABASE source", ignored);
  return ok;
}

}  // namespace

bool merge_atlases(const std::string& out, const std::vector<std::string>& inputs, bool settings_may_differ,
                   MergeReport& report, std::string& error) {
  // Every input is checked before anything is written.
  std::vector<std::string> first_settings;
  for (size_t i = 0; i < inputs.size(); ++i) {
    Atlas input;
    if (!input.open(inputs[i], false, error)) {
      error = inputs[i] + ": " + error;
      return false;
    }
    const std::vector<std::string> keys = input.settings(error);
    if (!error.empty()) return (error = inputs[i] + ": " + error), false;
    if (i == 0) {
      first_settings = keys;
    } else if (keys != first_settings && !settings_may_differ) {
      error = inputs[i] + ": made with other settings than " + inputs[0] +
              " (give --settings-differ ok to merge them anyway)";
      return false;
    }
  }
  const std::string hidden = hidden_name_beside(out);
  if (hidden.empty()) {
    error = out + ": cannot write: " + std::strerror(errno);
    return false;
  }
  Atlas merged;
  std::string failed_file = out;  // the one a failure names: the output, unless an input is at fault
  // The hidden file already exists but is empty, which open() treats as new, so it creates the
  // tables.
  bool ok = merged.open(hidden, true, error);
  for (size_t i = 0; ok && i < inputs.size(); ++i) {
    ok = merge_one(merged, inputs[i], report, error);
    // The inputs are only read: a full disk is the output's.
    if (!ok && error != sqlite3_errstr(SQLITE_FULL)) failed_file = inputs[i];
  }
  ok = ok && merged.join_done_ranges(error);
  if (ok) {
    report.rows = merged.row_count(error);
    report.settings = merged.settings(error);
    // The gaps are pushed in the order of report.settings, so the two lists share their indexes.
    for (const std::string& key : report.settings) report.gaps.push_back(gaps_between(merged.done_ranges(key, error)));
    ok = error.empty();
  }
  if (!ok) error = failed_file + (failed_file == out ? ": cannot write: " : ": ") + error;
  // The database is closed before the rename because SQLite ties a journal to its database by
  // name.
  merged.database().close();
  // rename() replaces the target in one step, so a reader finds either the old atlas or the
  // complete new one.
  if (ok && std::rename(hidden.c_str(), out.c_str()) != 0) {
    error = out + ": cannot write: " + std::strerror(errno);
    ok = false;
  }
  if (ok) {
    hidden_name_gone(hidden);
  } else {
    forget_hidden(hidden);
  }
  return ok;
}

}  // namespace zorv
