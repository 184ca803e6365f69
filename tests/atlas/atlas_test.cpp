// The seed atlas: the seed ranges it keeps, and zorvtool atlas add, status,
// merge and gallery as a user runs them, checked against zorvtool survey.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "atlas/atlas.h"
#include "atlas/gallery.h"
#include "support/test_support.h"

// The names the library hands to the interrupt handler (the executables'
// handler removes them when a signal ends the program), recorded here.
std::vector<std::string> names_made, names_gone;
extern "C" void zorv_temporary_name_made(const char* path) { names_made.push_back(path); }
extern "C" void zorv_temporary_name_gone(const char* path) { names_gone.push_back(path); }

namespace {

using namespace zorv;

std::vector<SeedRange> ranges(std::initializer_list<std::pair<int, int>> pairs) {
  std::vector<SeedRange> list;
  for (const auto& [first, last] : pairs) list.push_back({first, last});
  return list;
}

std::string text_of(const std::vector<SeedRange>& list) {
  std::string text;
  for (const SeedRange& r : list) {
    if (!text.empty()) text += ',';
    text.append(std::to_string(r.first)).append("-").append(std::to_string(r.last));
  }
  return text;
}

std::string text_of(const SeedList& list) { return text_of(list.ranges()); }

TEST(AtlasRanges, JoinedCommonMissingAndGaps) {
  EXPECT_EQ(text_of(joined_ranges(ranges({{10, 20}, {1, 5}, {6, 8}, {15, 30}, {40, 40}}))), "1-8,10-30,40-40");
  EXPECT_EQ(text_of(joined_ranges(ranges({{2147483600, 2147483647}, {-2147483647 - 1, -5}}))),
            "-2147483648--5,2147483600-2147483647");
  EXPECT_EQ(text_of(common_ranges(ranges({{1, 10}, {20, 30}}), ranges({{5, 25}}))), "5-10,20-25");
  EXPECT_EQ(text_of(common_ranges(ranges({{1, 10}}), ranges({{11, 20}}))), "");
  EXPECT_EQ(text_of(gaps_between(ranges({{1, 10}, {12, 20}, {40, 50}}))), "11-11,21-39");

  const SeedList list = parse_seed_list("1-20,100,-5--1").seeds;
  EXPECT_EQ(text_of(seeds_not_done(list, ranges({{3, 4}, {10, 100}}))), "1-2,5-9,-5--1");
  EXPECT_EQ(text_of(seeds_not_done(list, ranges({{-10, 200}}))), "");
  EXPECT_EQ(text_of(seeds_not_done(list, {})), "1-20,100-100,-5--1");
  EXPECT_EQ(seeds_done(list, ranges({{3, 4}, {10, 100}})), 14u);  // 3-4, 10-20 and 100
}

using ToolRun = ProgramRun;

class AtlasCommands : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir_.file(name); }

  pid_t start(const std::vector<std::string>& words) {
    const pid_t pid = spawn_capturing(ZORVTOOL_PATH, words, path("stdout"), path("stderr"));
    EXPECT_GE(pid, 0) << ZORVTOOL_PATH;
    return pid;
  }

  ToolRun finish(pid_t pid) { return finish_capturing(pid, path("stdout"), path("stderr")); }

  ToolRun tool(const std::vector<std::string>& words) { return finish(start(words)); }

  // Stops a started run with SIGTERM once ready() holds (at the latest after
  // 30 s) and waits for its end.
  ToolRun stop_when(pid_t pid, const std::function<bool()>& ready) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ready() && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    kill(pid, SIGTERM);
    return finish(pid);
  }

  // The count a stopped run's message gives after `said` ("interrupted: 12 of ...").
  static long count_after(const std::string& text, const std::string& said) {
    const size_t at = text.find(said);
    return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + said.size(), nullptr, 10);
  }

  // The survey's CSV rows of the seeds, without the header.
  std::vector<std::vector<std::string>> survey_rows(const std::string& seeds,
                                                    const std::vector<std::string>& settings = {}) {
    std::vector<std::string> words{"survey", seeds, "-q"};
    words.insert(words.end(), settings.begin(), settings.end());
    const ToolRun run = tool(words);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(run.out);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
      std::vector<std::string> fields;
      std::istringstream cells(line);
      for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
      rows.push_back(fields);
    }
    return rows;
  }

  // The atlas's rows as text, in the order of the seeds' positions in survey's output.
  std::vector<std::vector<std::string>> atlas_rows(const std::string& atlas_path, const std::string& order) {
    Atlas atlas;
    std::string error;
    EXPECT_TRUE(atlas.open(atlas_path, false, error)) << error;
    std::vector<std::vector<std::string>> rows;
    Statement read = atlas.database().prepare("SELECT * FROM survey_rows ORDER BY " + order);
    const size_t columns = survey_columns().size();
    while (read.step()) {
      std::vector<std::string> row;
      for (size_t c = 0; c < columns; ++c) row.push_back(read.text(static_cast<int>(c)));
      rows.push_back(row);
    }
    EXPECT_EQ(read.error(), "");
    return rows;
  }

  // Equal rows: the same texts, or numbers of the same value ("0.0240" and "0.024").
  static void expect_same_rows(const std::vector<std::vector<std::string>>& atlas,
                               const std::vector<std::vector<std::string>>& survey) {
    ASSERT_EQ(atlas.size(), survey.size());
    for (size_t r = 0; r < atlas.size(); ++r) {
      ASSERT_EQ(atlas[r].size(), survey[r].size());
      for (size_t c = 0; c < atlas[r].size(); ++c) {
        char* end = nullptr;
        const double value = std::strtod(survey[r][c].c_str(), &end);
        if (*end == '\0' && !survey[r][c].empty())
          EXPECT_EQ(std::strtod(atlas[r][c].c_str(), nullptr), value) << "row " << r << " column " << c;
        else
          EXPECT_EQ(atlas[r][c], survey[r][c]) << "row " << r << " column " << c;
      }
    }
  }

  TempDir dir_;
};

// Three shards into three files, merged: the rows of one survey of the list.
TEST_F(AtlasCommands, ShardsMergedHoldTheRowsOfOneSurvey) {
  for (int part = 1; part <= 3; ++part) {
    const ToolRun run = tool({"atlas", "add", path("part" + std::to_string(part) + ".db"), "1-40", "--shard",
                              std::to_string(part) + "/3", "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const ToolRun merge = tool({"atlas", "merge", path("all.db"), path("part1.db"), path("part2.db"), path("part3.db")});
  ASSERT_EQ(merge.status, 0) << merge.err;
  EXPECT_NE(merge.out.find("3 atlases merged: 40 rows\n"), std::string::npos) << merge.out;
  EXPECT_NE(merge.out.find("--fort east --relief 1 --sea 0 --trees 1: no gaps"), std::string::npos) << merge.out;
  expect_same_rows(atlas_rows(path("all.db"), "seed"), survey_rows("1-40"));

  const ToolRun status = tool({"atlas", "status", path("all.db"), "1-80"});
  EXPECT_EQ(status.status, 0) << status.err;
  EXPECT_EQ(status.out, path("all.db") +
                            ": 40 rows, 1 combination of settings\n"
                            "--fort east --relief 1 --sea 0 --trees 1: 40 seeds done: 1-40\n"
                            "  of the list: 40 of 80 seeds done (50.0 %)\n");
}

// A task killed at any moment keeps what it committed, and the next run does
// only the rest; with sweeps, every combination of settings is kept.
TEST_F(AtlasCommands, AKilledTaskContinuesWhereItStopped) {
  const pid_t pid = start({"atlas", "add", path("a.db"), "1-12", "--relief", "0.5,2", "-q", "--jobs", "2"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(pid, SIGKILL);
  finish(pid);
  const ToolRun again = tool({"atlas", "add", path("a.db"), "1-12", "--relief", "0.5,2", "-q"});
  ASSERT_EQ(again.status, 0) << again.err;
  const ToolRun more = tool({"atlas", "add", path("a.db"), "1-15", "--relief", "0.5,2", "-q"});
  ASSERT_EQ(more.status, 0) << more.err;
  EXPECT_NE(more.err.find("12 of 15 seeds done already"), std::string::npos) << more.err;
  expect_same_rows(atlas_rows(path("a.db"), "seed, relief"), survey_rows("1-15", {"--relief", "0.5,2"}));
}

// A task stopped by a signal in the middle of a transaction's seeds commits
// the seeds it finished (and only those) before it ends, and its progress
// counts seeds as they are surveyed, not a transaction at a time.
TEST_F(AtlasCommands, AStoppedTaskKeepsTheSeedsItFinished) {
  const ToolRun run = stop_when(start({"atlas", "add", path("a.db"), "1-400", "--jobs", "1"}), [&] {
    return read_text(path("stderr")).find("atlas add: ") != std::string::npos;
  });
  ASSERT_EQ(run.status, 130) << run.err;
  const long done = count_after(run.err, "interrupted: ");
  ASSERT_NE(done, -1) << run.err;
  ASSERT_GT(done, 0) << run.err;
  ASSERT_LT(done, 400) << run.err;
  const std::string finished = "1-" + std::to_string(done);
  EXPECT_EQ(tool({"atlas", "status", path("a.db")}).out,
            path("a.db") + ": " + std::to_string(done) + " rows, 1 combination of settings\n" +
                "--fort east --relief 1 --sea 0 --trees 1: " + std::to_string(done) + " seeds done: " +
                (done == 1 ? "1" : finished) +
                "\n");
  expect_same_rows(atlas_rows(path("a.db"), "seed"), survey_rows(finished));
}

TEST_F(AtlasCommands, MergeReportsOverlapsAndGapsAndRefusesDisagreements) {
  ASSERT_EQ(tool({"atlas", "add", path("a.db"), "1-6", "-q"}).status, 0);
  ASSERT_EQ(tool({"atlas", "add", path("b.db"), "5-8,12-13", "-q"}).status, 0);
  const ToolRun merge = tool({"atlas", "merge", path("m.db"), path("a.db"), path("b.db")});
  ASSERT_EQ(merge.status, 0) << merge.err;
  EXPECT_EQ(merge.out, path("m.db") +
                           ": 2 atlases merged: 10 rows, 2 of them in more than one (the same in each)\n"
                           "--fort east --relief 1 --sea 0 --trees 1: gaps of 3 seeds: 9-11\n");

  // A row that disagrees: an error naming the seed, and the old output stays.
  Atlas changed;
  std::string error;
  ASSERT_TRUE(changed.open(path("b.db"), false, error)) << error;
  ASSERT_TRUE(changed.database().run("UPDATE survey_rows SET trees = trees + 1 WHERE seed = 6", error)) << error;
  changed.database().close();
  const std::string before = sha256_of_file(path("m.db"));
  const ToolRun refused = tool({"atlas", "merge", path("m.db"), path("a.db"), path("b.db")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "zorvtool: " + path("b.db") +
                ": seed 6 (--fort east --relief 1 --sea 0 --trees 1) differs from the same row in an earlier atlas\n");
  EXPECT_EQ(sha256_of_file(path("m.db")), before);
}

TEST_F(AtlasCommands, OtherSettingsMergeOnlyWhenAskedFor) {
  ASSERT_EQ(tool({"atlas", "add", path("a.db"), "1-3", "-q"}).status, 0);
  ASSERT_EQ(tool({"atlas", "add", path("b.db"), "1-3", "--trees", "2", "-q"}).status, 0);
  const ToolRun refused = tool({"atlas", "merge", path("m.db"), path("a.db"), path("b.db")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("made with other settings than"), std::string::npos) << refused.err;
  EXPECT_NE(access(path("m.db").c_str(), F_OK), 0);
  const ToolRun allowed = tool({"atlas", "merge", path("m.db"), path("a.db"), path("b.db"), "--settings-differ", "ok"});
  EXPECT_EQ(allowed.status, 0) << allowed.err;
  EXPECT_NE(allowed.out.find("6 rows"), std::string::npos) << allowed.out;
}

TEST_F(AtlasCommands, FilesThatAreNoAtlasAreRefusedAndLeftAsTheyWere) {
  write_text(path("text.db"), "hello");
  Database other;
  std::string error;
  ASSERT_TRUE(other.open(path("other.db"), true, error));
  ASSERT_TRUE(
      other.run("CREATE TABLE atlas_meta (key TEXT, value TEXT); "
                "INSERT INTO atlas_meta VALUES ('format', 'zorvtool atlas 9')",
                error));
  other.close();
  const std::string other_sum = sha256_of_file(path("other.db"));
  struct Case {
    std::vector<std::string> words;
    std::string err;
  };
  const Case cases[] = {
      {{"atlas", "add", path("text.db"), "1"}, path("text.db") + ": not an atlas: file is not a database"},
      {{"atlas", "status", path("other.db")},
       path("other.db") +
           ": not an atlas of this zorvtool (it reads 'zorvtool atlas 1', the file is 'zorvtool atlas 9')"},
      {{"atlas", "merge", path("m.db"), path("other.db")}, path("other.db") + ": not an atlas of this zorvtool"},
      {{"atlas", "status", path("missing.db")}, path("missing.db") + ": no atlas here"},
  };
  for (const Case& c : cases) {
    const ToolRun run = tool(c.words);
    EXPECT_EQ(run.status, 1) << c.words[1];
    EXPECT_EQ(run.err.rfind("zorvtool: " + c.err, 0), 0u) << run.err;
  }
  EXPECT_EQ(read_text(path("text.db")), "hello");
  EXPECT_EQ(sha256_of_file(path("other.db")), other_sum);
  EXPECT_NE(access(path("m.db").c_str(), F_OK), 0);
}

TEST_F(AtlasCommands, UsageErrors) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"atlas"}, "zorvtool: give a command: add, status, merge or gallery"},
      {{"atlas", "add", path("a.db"), "1-8", "--shard", "0/4"}, "zorvtool: --shard: the part must be from 1 to 4"},
      {{"atlas", "add", path("a.db"), "1-8", "--shard", "5/4"}, "zorvtool: --shard: the part must be from 1 to 4"},
      {{"atlas", "add", path("a.db"), "1-8", "--shard", "1/0"}, "zorvtool: --shard: a list has at least one part"},
      {{"atlas", "add", path("a.db"), "12abc"}, "zorvtool: not a seed: '12abc'"},
      {{"atlas", "merge", path("m.db"), path("a.db"), "--settings-differ", "yes"},
       "zorvtool: --settings-differ takes only 'ok'"},
      {{"atlas", "gallery", path("a.db")}, "zorvtool: --output is required"},
  };
  for (const auto& [words, err] : cases) {
    const ToolRun run = tool(words);
    EXPECT_EQ(run.status, 2) << words.back();
    EXPECT_EQ(run.err.rfind(err, 0), 0u) << run.err;
  }
  EXPECT_NE(access(path("a.db").c_str(), F_OK), 0) << "a usage error made the atlas";
}

// A gallery stopped while it writes its thumbnails says so and how far it
// got, and leaves whole thumbnails and no index.html.
TEST_F(AtlasCommands, AStoppedGallerySaysWhatItWrote) {
  ASSERT_EQ(tool({"atlas", "add", path("a.db"), "1-40", "-q"}).status, 0);
  const ToolRun run =
      stop_when(start({"atlas", "gallery", path("a.db"), "-o", path("site"), "--count", "20", "--jobs", "1", "-q"}),
                [&] { return access(path("site/thumbs").c_str(), F_OK) == 0 && !names_in(path("site/thumbs")).empty(); });
  ASSERT_EQ(run.status, 130) << run.err;
  const long written = count_after(run.err, "zorvtool atlas gallery: interrupted: ");
  ASSERT_NE(written, -1) << run.err;
  const std::vector<std::string> thumbs = names_in(path("site/thumbs"));
  EXPECT_EQ(static_cast<long>(thumbs.size()), written) << run.err;
  for (const std::string& name : thumbs) EXPECT_NE(name.front(), '.') << "a hidden file left: " << name;
  EXPECT_NE(access(path("site/index.html").c_str(), F_OK), 0);
}

// The gallery lists each category's best seeds in the database's order, with
// a thumbnail each and a link to the page with the seed and its settings.
TEST_F(AtlasCommands, GalleryShowsEachCategorysBestInOrder) {
  ASSERT_EQ(tool({"atlas", "add", path("a.db"), "1-10", "--fort", "north", "-q"}).status, 0);
  const ToolRun run = tool({"atlas", "gallery", path("a.db"), "-o", path("site"), "--count", "4", "--page",
                            "https://maps.example/?x", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string html = read_text(path("site/index.html"));
  Atlas atlas;
  std::string error;
  ASSERT_TRUE(atlas.open(path("a.db"), false, error));
  for (const GalleryCategory& category : gallery_categories()) {
    const size_t section = html.find(std::string("data-category=\"") + category.id + "\"");
    ASSERT_NE(section, std::string::npos) << category.id;
    Statement best =
        atlas.database().prepare(std::string("SELECT seed FROM survey_rows ORDER BY ") + category.order + " LIMIT 4");
    size_t at = section;
    while (best.step()) {
      const std::string seed = std::to_string(best.integer(0));
      at = html.find("data-seed=\"" + seed + "\"", at);
      ASSERT_NE(at, std::string::npos) << category.id << " " << seed;
      EXPECT_EQ(html.find("<section", section + 1) > at, true) << category.id << " " << seed;
      EXPECT_NE(html.find("href=\"https://maps.example/?x?seed=" + seed + "&amp;fort=north\"", at), std::string::npos);
      EXPECT_EQ(read_text(path("site/thumbs/" + seed + "-fortnorth.png")).substr(1, 3), "PNG") << seed;
    }
  }
}

// Settings whose numbers SQLite prints with fewer digits than they need still
// find their rows: every card is there, linked with the settings as given.
TEST_F(AtlasCommands, GalleryFindsRowsOfSettingsOfManyDigits) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--relief", "0.3333333333333333"}, "relief=0.3333333333333333"},
      {{"--trees", "2.0000000000000004"}, "trees=2.0000000000000004"},
  };
  for (const auto& [settings, query] : cases) {
    const std::string atlas = path(query + ".db"), site = path(query);
    std::vector<std::string> add{"atlas", "add", atlas, "1-2", "-q"};
    add.insert(add.end(), settings.begin(), settings.end());
    ASSERT_EQ(tool(add).status, 0) << query;
    const ToolRun run = tool({"atlas", "gallery", atlas, "-o", site, "--count", "1", "-q"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string html = read_text(site + "/index.html");
    size_t cards = 0;
    for (size_t at = html.find("class=\"card\""); at != std::string::npos; at = html.find("class=\"card\"", at + 1))
      ++cards;
    EXPECT_EQ(cards, gallery_categories().size()) << query;
    EXPECT_NE(html.find("&amp;" + query + "\""), std::string::npos) << query;
  }
}

// A relative name that looks like an SQLite URI is a file of that name, as any
// other name is: nothing is kept in memory only, nor written elsewhere.
TEST_F(AtlasCommands, NamesThatLookLikeUrisAreFiles) {
  const std::string names[] = {"file:a.db?mode=memory", "file:b.db", "file:c.db?vfs=nothing"};
  char* const before = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  for (const std::string& name : names) {
    const ToolRun add = tool({"atlas", "add", name, "1-2", "-q"});
    EXPECT_EQ(add.status, 0) << name << ": " << add.err;
    const ToolRun merge = tool({"atlas", "merge", "file:merged.db", name});
    EXPECT_EQ(merge.status, 0) << name << ": " << merge.err;
    const ToolRun status = tool({"atlas", "status", "file:merged.db"});
    EXPECT_EQ(status.out.rfind("file:merged.db: 2 rows", 0), 0u) << name << ": " << status.out << status.err;
  }
  ASSERT_EQ(chdir(before), 0);
  std::free(before);
  for (const std::string& name : names) EXPECT_EQ(access(path(name).c_str(), F_OK), 0) << name;
  EXPECT_NE(access(path("a.db").c_str(), F_OK), 0);
  EXPECT_NE(access(path("b.db").c_str(), F_OK), 0);
}

// A merge builds its atlas in a hidden file whose SQLite journal comes and goes
// beside it: an interrupt must be able to remove both, and once the merge is
// over neither is the handler's any more.
TEST_F(AtlasCommands, AMergeHandsItsHiddenFileAndItsJournalToTheInterruptHandler) {
  ASSERT_EQ(tool({"atlas", "add", path("a.db"), "1-3", "-q"}).status, 0);
  names_made.clear();
  names_gone.clear();
  MergeReport report;
  std::string error;
  ASSERT_TRUE(merge_atlases(path("m.db"), {path("a.db"), path("a.db")}, false, report, error)) << error;
  ASSERT_EQ(names_made.size(), 2u);
  EXPECT_EQ(names_made[1], names_made[0] + "-journal");
  EXPECT_EQ(std::set<std::string>(names_gone.begin(), names_gone.end()),
            std::set<std::string>(names_made.begin(), names_made.end()));
}

// A merge that the disk cannot hold names its output, not the input it was
// reading, and leaves nothing there.
TEST_F(AtlasCommands, AFullDiskIsTheMergesOutputsFault) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a tmpfs";
  ASSERT_EQ(tool({"atlas", "add", path("a.db"), "1-60", "-q"}).status, 0);
  // Too small for the new atlas's tables, and for its rows.
  for (const std::string size : {"20k", "44k"}) {
    const std::string small = path("small-" + size);
    ASSERT_EQ(mkdir(small.c_str(), 0755), 0);
    if (std::system(("mount -t tmpfs -o size=" + size + " tmpfs '" + small + "' 2>/dev/null").c_str()) != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here";
    struct Unmount {
      std::string point;
      ~Unmount() { std::system(("umount '" + point + "'").c_str()); }
    } unmount{small};
    const ToolRun merge = tool({"atlas", "merge", small + "/m.db", path("a.db")});
    EXPECT_EQ(merge.status, 1) << size;
    EXPECT_EQ(merge.err, "zorvtool: " + small + "/m.db: cannot write: database or disk is full\n") << size;
    EXPECT_EQ(std::system(("test -z \"$(ls -A '" + small + "')\"").c_str()), 0) << size << ": left on the disk";
  }
}

}  // namespace
