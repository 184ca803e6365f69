// Seed lists: what each text means, and the message for each kind of mistake.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "zorv/seeds.hpp"

namespace {

// Expands a list through size() and at(), so every test that uses it also exercises indexing. Keep
// it to short lists: the range in WideRangesAreNotExpanded would push more than four billion
// values.
std::vector<std::int32_t> seeds_of(const zorv::SeedList& list) {
  std::vector<std::int32_t> seeds;
  for (std::uint64_t i = 0; i < list.size(); ++i) seeds.push_back(list.at(i));
  return seeds;
}

// The expected seeds are the signed 32-bit values after wrapping, not the numbers as typed.
struct GoodCase {
  const char* text;
  std::vector<std::int32_t> seeds;
};

TEST(SeedList, GoodTextsGiveTheirSeedsInOrder) {
  // Numbers above 2147483647 wrap by 2^32: 3000000000 - 4294967296 = -1294967296. A dash is a sign
  // where a number starts and a range mark after one, so "-10--8" runs from -10 to -8. The lowest
  // seed is spelled -2147483647 - 1 because 2147483648 does not fit a 32-bit int before the minus
  // applies.
  const GoodCase cases[] = {
      {"42", {42}},
      {"1-4", {1, 2, 3, 4}},
      {"7,42,-5", {7, 42, -5}},
      {"7 42\t-5", {7, 42, -5}},
      {" 7 , 42,-5 ", {7, 42, -5}},
      {"-10--8", {-10, -9, -8}},
      {"-1-1", {-1, 0, 1}},
      {"5-5", {5}},
      {"3,3", {3, 3}},
      {"007", {7}},
      {"+5,+1-+2", {5, 1, 2}},
      {"-0", {0}},
      {"2147483647", {2147483647}},
      {"2147483648", {-2147483647 - 1}},
      {"3000000000", {-1294967296}},
      {"4294967295", {-1}},
      {"-2147483648", {-2147483647 - 1}},
      {"4294967294-4294967295", {-2, -1}},
      {"-2-4294967295", {-2, -1}},
      {"2147483646-2147483647", {2147483646, 2147483647}},
  };
  for (const GoodCase& c : cases) {
    const zorv::SeedListParse parse = zorv::parse_seed_list(c.text);
    // Comparing the message itself, not just ok(), makes a failure print what the parser objected
    // to.
    EXPECT_EQ(parse.error, "") << c.text;
    EXPECT_EQ(seeds_of(parse.seeds), c.seeds) << c.text;
  }
}

// Here error is the message without the closing note on what a seed is; the loop adds that where
// it belongs.
struct BadCase {
  const char* text;
  const char* error;
};

TEST(SeedList, BadTextsAreRefusedNamingTheItem) {
  const char* form = " (seeds are decimal whole numbers from -2147483648 to 4294967295)";
  // A message adds "in '...'" when the bad piece is only part of its item: "1-2-3" splits after
  // the 1, leaving '2-3' as an unreadable end. Ranges are ordered after wrapping, so
  // 2147483647-2147483648 runs backwards, its end having become -2147483648, and the message then
  // shows both seeds.
  const BadCase cases[] = {
      {"", "no seeds given"},
      {"  ", "no seeds given"},
      {"0x10", "not a seed: '0x10'"},
      {"12abc", "not a seed: '12abc'"},
      {"1,12abc,3", "not a seed: '12abc'"},
      {"+-5", "not a seed: '+' in '+-5'"},
      {"1.5", "not a seed: '1.5'"},
      {"-", "not a seed: '-'"},
      {"1-x", "not a seed: 'x' in '1-x'"},
      {"1-2-3", "not a seed: '2-3' in '1-2-3'"},
      {"--5", "not a seed: '-' in '--5'"},
      {"5-", "range without an end: '5-'"},
      {"4294967296", "seed out of range: '4294967296'"},
      {"-2147483649", "seed out of range: '-2147483649'"},
      {"99999999999999999999999", "seed out of range: '99999999999999999999999'"},
      {"1-4294967296", "seed out of range: '4294967296' in '1-4294967296'"},
      {"1,,2", "empty item after '1'"},
      {"1, ,2", "empty item after '1'"},
      {",1", "empty item at the start of the seed list"},
      {"1,", "empty item at the end of the seed list"},
      {"10-1", "range runs backwards: '10-1'"},
      {"-1--10", "range runs backwards: '-1--10'"},
      {"2147483647-2147483648", "range runs backwards: '2147483647-2147483648' (as seeds, 2147483647 to -2147483648)"},
      {"0-4294967295", "range runs backwards: '0-4294967295' (as seeds, 0 to -1)"},
  };
  for (const BadCase& c : cases) {
    const zorv::SeedListParse parse = zorv::parse_seed_list(c.text);
    std::string expected = c.error;
    // rfind with position 0 can match only at the start, so this is a prefix test. Just these two
    // kinds of message end with the note; the empty-item and range messages do not.
    if (expected.rfind("not a seed", 0) == 0 || expected.rfind("seed out of range", 0) == 0) expected += form;
    EXPECT_EQ(parse.error, expected) << c.text;
    EXPECT_FALSE(parse.ok()) << c.text;
  }
}

// The table the page's reader is tested on too.
TEST(Seed, ReadsTheSharedTableOfTexts) {
  std::ifstream table(SEED_TEXTS_PATH);
  ASSERT_TRUE(table) << SEED_TEXTS_PATH;
  int rows = 0;
  for (std::string line; std::getline(table, line);) {
    // A row for the empty text starts with its tab, so it is not skipped as a blank line.
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    // The first tab ends the text, so a text may hold spaces but no tab.
    const std::string text = line.substr(0, tab), expected = line.substr(tab + 1);
    const zorv::SeedParse parse = zorv::parse_seed(text);
    if (expected == "refused") {
      EXPECT_FALSE(parse.ok()) << text;
    } else {
      EXPECT_EQ(parse.error, "") << text;
      // The table must give the wrapped seed, such as -1 for 4294967295: stoi throws on a number
      // outside int, which fails the test.
      EXPECT_EQ(parse.seed, std::stoi(expected)) << text;
    }
    ++rows;
  }
  // Without this, a table of nothing but comments would pass.
  EXPECT_GT(rows, 0);
}

// A single seed is read more strictly than a list: the space in " 7" is refused, and empty text is
// "not a seed" where a list says "no seeds given".
TEST(Seed, RefusalsSayWhatASeedIs) {
  const char* form = " (seeds are decimal whole numbers from -2147483648 to 4294967295)";
  EXPECT_EQ(zorv::parse_seed("12abc").error, std::string("not a seed: '12abc'") + form);
  EXPECT_EQ(zorv::parse_seed(" 7").error, std::string("not a seed: ' 7'") + form);
  EXPECT_EQ(zorv::parse_seed("").error, std::string("not a seed: ''") + form);
  EXPECT_EQ(zorv::parse_seed("4294967296").error, std::string("seed out of range: '4294967296'") + form);
}

// The range holds 2^32 seeds and the 5 adds one, hence 4294967297. Size and index both need 64
// bits, as the 5 sits at index 4294967296.
TEST(SeedList, WideRangesAreNotExpanded) {
  const zorv::SeedListParse parse = zorv::parse_seed_list("-2147483648-2147483647,5");
  ASSERT_TRUE(parse.ok());
  EXPECT_EQ(parse.seeds.size(), 4294967297u);
  EXPECT_EQ(parse.seeds.at(0), -2147483647 - 1);
  EXPECT_EQ(parse.seeds.at(4294967295u), 2147483647);
  EXPECT_EQ(parse.seeds.at(4294967296u), 5);
}

// Each word may itself be a list, and the words' seeds follow one another in order.
TEST(SeedList, CommandLineWordsReadAsOneList) {
  EXPECT_EQ(seeds_of(zorv::parse_seed_list(std::vector<std::string>{"1-2", "-5", "7,8"}).seeds),
            (std::vector<std::int32_t>{1, 2, -5, 7, 8}));
  EXPECT_EQ(zorv::parse_seed_list(std::vector<std::string>{"1", "", "2"}).error, "empty item in the seed list");
  EXPECT_EQ(zorv::parse_seed_list(std::vector<std::string>{}).error, "no seeds given");
}

// In these cases a dash counts as a sign only when a digit follows it directly.
TEST(SeedList, NegativeSeedWordsAreNotOptions) {
  for (const char* word : {"-5", "-10--1", "-0"}) EXPECT_TRUE(zorv::looks_like_negative_seed_list(word)) << word;
  for (const char* word : {"-o", "--jobs", "-", "5", "-x5"}) EXPECT_FALSE(zorv::looks_like_negative_seed_list(word)) << word;
}

// However a list is cut, its parts one after the other are the list, and no
// two parts differ in size by more than one seed.
TEST(SeedListPart, PartsCoverTheListOnceInOrder) {
  // Between them these cover gaps, repeats, a lone seed and the full 32-bit range.
  const char* lists[] = {"1-10", "5", "1-3,100-102,-7", "-2147483648-2147483647", "7,7,7"};
  for (const char* text : lists) {
    const zorv::SeedList seeds = zorv::parse_seed_list(text).seeds;
    for (std::uint64_t parts : {1u, 2u, 3u, 4u, 7u, 10u, 11u}) {
      // covered is both the running total and the index in the whole list where the next part must
      // begin.
      std::uint64_t covered = 0, smallest = UINT64_MAX, largest = 0;
      for (std::uint64_t part = 1; part <= parts; ++part) {
        const zorv::SeedList piece = zorv::seed_list_part(seeds, part, parts);
        // Every seed of a short list; the ends of each part of a long one.
        const std::uint64_t step = seeds.size() < 1000 ? 1 : std::max<std::uint64_t>(piece.size() - 1, 1);
        // In a long list the step is the part's size minus one, so i visits the first and last
        // index only. The lower bound of 1 keeps a one-seed part from looping forever; an empty
        // part, as when "5" is cut in 11, never enters the loop.
        for (std::uint64_t i = 0; i < piece.size(); i += step)
          ASSERT_EQ(piece.at(i), seeds.at(covered + i)) << text << " part " << part << "/" << parts;
        covered += piece.size();
        smallest = std::min(smallest, piece.size());
        largest = std::max(largest, piece.size());
      }
      EXPECT_EQ(covered, seeds.size()) << text << " in " << parts;
      EXPECT_LE(largest - smallest, 1u) << text << " in " << parts;
    }
  }
}

TEST(SeedListPart, ShardTexts) {
  struct Case {
    const char* text;
    std::uint64_t part, parts;
    const char* error;
  };
  // Refused rows carry 0, 0 as fillers, since the numbers are compared only when parsing succeeds.
  const Case cases[] = {
      {"1/1", 1, 1, ""},
      {"3/8", 3, 8, ""},
      {"8/8", 8, 8, ""},
      {"0/4", 0, 0, "the part must be from 1 to 4, not '0/4'"},
      {"5/4", 0, 0, "the part must be from 1 to 4, not '5/4'"},
      {"1/0", 0, 0, "a list has at least one part, not '1/0'"},
      {"1", 0, 0, "must be K/N with whole numbers, part K of N (as 3/8), not '1'"},
      {"a/4", 0, 0, "must be K/N with whole numbers, part K of N (as 3/8), not 'a/4'"},
      {"1/-4", 0, 0, "must be K/N with whole numbers, part K of N (as 3/8), not '1/-4'"},
      {"1/4/2", 0, 0, "must be K/N with whole numbers, part K of N (as 3/8), not '1/4/2'"},
  };
  for (const Case& c : cases) {
    const zorv::ShardParse parse = zorv::parse_shard(c.text);
    EXPECT_EQ(parse.error, c.error) << c.text;
    if (parse.ok()) {
      EXPECT_EQ(parse.part, c.part) << c.text;
      EXPECT_EQ(parse.parts, c.parts) << c.text;
    }
  }
}

}  // namespace
