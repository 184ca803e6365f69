/*
 * Feeds parse_options command lines built in memory and checks the option list it returns, the
 * count it writes back and the words it leaves in the array. The table covers how letters and
 * parameters are split, with s and o as the letters that take a parameter; single tests cover list
 * capacity, freeing a null list and failing allocations. CommandLineWords owns the array and keeps
 * a copy for comparison. The allocation test swaps the global option_realloc and puts it back
 * right after the parse, since other tests share it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"

namespace {

// A command line kept alive for the parser, which rewrites the word array.
struct CommandLineWords {
  // The program name goes in before the pointers are taken: inserting moves the strings, and a
  // short string keeps its characters inside the object, so earlier pointers would dangle.
  explicit CommandLineWords(const std::vector<std::string>& words) : texts(words) {
    texts.insert(texts.begin(), "zorvgen");
    for (std::string& text : texts) pointers.push_back(text.data());
    original = pointers;
  }
  int count() const { return static_cast<int>(pointers.size()); }
  std::vector<std::string> words_from(size_t first) const {
    std::vector<std::string> words;
    for (size_t i = first; i < pointers.size(); ++i) words.push_back(pointers[i]);
    return words;
  }
  std::vector<std::string> texts;
  std::vector<char*> pointers;
  std::vector<char*> original;
};

std::vector<std::string> entries_of(char** list) {
  std::vector<std::string> entries;
  for (char** entry = list; *entry != nullptr; ++entry) entries.push_back(*entry);
  return entries;
}

struct ParseCase {
  const char* name;
  std::vector<std::string> words;  // word 0 left out
  bool fails;
  std::vector<std::string> entries;
  std::vector<std::string> kept;  // the words at places 1 .. count - 1 afterwards
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// In {"-ds", "7"} the d stands alone and s ends its word, so s takes the next word: entries d and
// s7. In {"-os"} the rest of the word belongs to o, so there is one entry, os, and no s option.
const std::vector<ParseCase> parse_cases = {
    {"no_words", {}, false, {}, {}},
    {"words_around_a_flag", {"a", "-d", "b"}, false, {"d"}, {"a", "b"}},
    {"flag_then_parameter_letter", {"-ds", "7"}, false, {"d", "s7"}, {}},
    {"rest_of_word_is_the_parameter", {"-sd"}, false, {"sd"}, {}},
    {"parameter_letter_ends_the_line", {"-s"}, true, {}, {}},
    {"earlier_entries_released_on_failure", {"-d", "-o"}, true, {}, {}},
    {"unknown_letter_and_glued_parameter", {"-x", "-s12", "y"}, false, {"x", "s12"}, {"y"}},
    {"next_word_taken_whatever_it_is", {"-o", "-d"}, false, {"o-d"}, {}},
    {"lone_dash_ends_the_options", {"-", "-d", "x"}, false, {}, {"-d", "x"}},
    {"double_dash_is_the_letter_dash", {"--", "-d"}, false, {"-", "d"}, {}},
    {"empty_parameter_word", {"-s", ""}, false, {"s"}, {}},
    {"parameter_letter_as_parameter", {"-os"}, false, {"os"}, {}},
    {"empty_word_is_not_an_option", {"", "-d"}, false, {"d"}, {""}},
    {"parameter_with_spaces_and_sign", {"-s", " -5 x"}, false, {"s -5 x"}, {}},
    {"high_byte_letter", {"-\xe9"}, false, {"\xe9"}, {}},
};

class ParseOptionsTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseOptionsTest, GivesTheEntriesAndKeptWords) {
  const ParseCase& c = GetParam();
  CommandLineWords line(c.words);
  int count = line.count();
  char** list = parse_options(&count, line.pointers.data(), "so");
  if (c.fails) {
    EXPECT_EQ(list, nullptr);
    // A missing parameter sets the count to 0, while a failed allocation leaves it as it was; both
    // return null, so the count tells them apart.
    EXPECT_EQ(count, 0);
    return;
  }
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(entries_of(list), c.entries);
  EXPECT_EQ(option_list_count(list), c.entries.size() + 1);  // the empty end slot is counted
  ASSERT_EQ(count, static_cast<int>(c.kept.size()) + 1);
  EXPECT_STREQ(line.pointers[0], "zorvgen");
  std::vector<std::string> kept = line.words_from(1);
  // words_from also returns the stale places past the new count; they are cut off here and
  // compared on their own below.
  kept.resize(c.kept.size());
  EXPECT_EQ(kept, c.kept);
  // Places from the count on keep whatever they held.
  for (size_t place = static_cast<size_t>(count); place < line.pointers.size(); ++place)
    EXPECT_EQ(line.pointers[place], line.original[place]) << "place " << place;
  free_options(list);
}

INSTANTIATE_TEST_SUITE_P(Words, ParseOptionsTest, testing::ValuesIn(parse_cases),
                         [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// A list of n flags needs n + 1 slots, one for the null end: 3 flags fill 4 slots, 4 flags need 5
// and get 8, 8 flags need 9 and get 16.
TEST(ParseOptions, ListGrowsBySlotsThenByDoubling) {
  const std::vector<std::pair<int, size_t>> capacity_for_flags = {{0, 1}, {1, 2}, {2, 3}, {3, 4},
                                                                  {4, 8}, {7, 8}, {8, 16}, {20, 32}};
  for (const auto& [flags, capacity] : capacity_for_flags) {
    std::string word(static_cast<size_t>(flags) + 1, 'd');
    word[0] = '-';
    CommandLineWords line({word});
    int count = line.count();
    char** list = parse_options(&count, line.pointers.data(), "so");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(option_list_count(list), static_cast<size_t>(flags) + 1) << flags;
    EXPECT_EQ(option_list_capacity(list), capacity) << flags;
    free_options(list);
  }
}

// A null list (what a failed parse returns) is freed as a no-op, as free(NULL) is.
TEST(ParseOptions, FreeAcceptsNoList) {
  EXPECT_EXIT(
      {
        free_options(nullptr);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Fails the allocation numbered fail_at (from 1) and every later one.
int allocations = 0;
int fail_at = 0;
// Returns null without freeing the block, as realloc does, so the old block still belongs to the
// caller.
void* failing_realloc(void* block, size_t size) {
  if (++allocations >= fail_at) return nullptr;
  return std::realloc(block, size);
}

// Every allocation of a parse can fail; none may leave a list behind (the
// sanitizer build's leak checker sees to the released entries).
TEST(ParseOptions, OutOfMemoryGivesNoListAndKeepsTheCount) {
  int failures_seen = 0;
  // The loop variable is the global that failing_realloc reads.
  for (fail_at = 1; fail_at < 20; ++fail_at) {
    allocations = 0;
    option_realloc = failing_realloc;
    CommandLineWords line({"-dx", "-s", "5", "word", "-o", "out.vxl", "-dddd"});
    int count = line.count();
    char** list = parse_options(&count, line.pointers.data(), "so");
    option_realloc = std::realloc;
    if (list == nullptr) {
      ++failures_seen;
      EXPECT_EQ(count, line.count()) << "failing allocation " << fail_at;
    } else {
      EXPECT_EQ(entries_of(list), (std::vector<std::string>{"d", "x", "s5", "oout.vxl", "d", "d", "d", "d"}));
      free_options(list);
    }
  }
  // Guards against a hook that is not reached: at least nine of the nineteen passes must have
  // failed.
  EXPECT_GT(failures_seen, 8);
}

}  // namespace
