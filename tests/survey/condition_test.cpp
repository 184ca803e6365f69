/*
 * Checks a small condition language over survey rows: a text such as "trees > 1 and relief == 1"
 * is parsed into a SurveyCondition, which can then be matched against a row or asked how far a
 * survey must run to fill the columns it names. A failed parse gives an empty result and leaves a
 * message in the caller's string, so the tests look at the result before using it. Tables of cases
 * drive most of the tests, and one sample row supplies the values for the matches.
 */
#include "survey/condition.h"

#include <gtest/gtest.h>

namespace zorv {

namespace {

// A row with round numbers: water_share 0.1250, trees 900, fort on the north,
// no narrow hall, the blue region at 12.500.
SurveyRow sample_row() {
  SurveyRow row;
  row.seed = -7;
  row.settings.fort_side = FortSide::north;
  row.ground_max = 30;
  // 0.125 is exact in binary, so cases can sit right on the limit: > 0.125 is false while >= and
  // == are true.
  row.water_share = 0.125;
  row.run.plants.trees = 900;
  row.regions[0].ground_mean = 12.5;
  row.sha256 = "00ff000000000000000000000000000000000000000000000000000000000000";
  return row;
}

struct MatchCase {
  const char* where;
  bool matches;
};

// The two cases with trees > 5000 differ only in their parentheses. Without them, (false and true)
// or true gives true; with them, false and (true or true) gives false.
TEST(SurveyCondition, ComparesColumnsAsTheRowPrintsThem) {
  const MatchCase cases[] = {
      {"water_share > 0.1", true},
      {"water_share>0.125", false},
      {"water_share >= 0.125", true},
      {"water_share == 0.125", true},
      {"water_share != .125", false},
      {"seed < -6", true},
      {"seed <= -8", false},
      {"trees == 9e2", true},
      {"ground_max > 20 and trees < 1000", true},
      {"ground_max > 40 and trees < 1000", false},
      {"ground_max > 40 or trees < 1000", true},
      {"not ground_max > 40", true},
      {"not (ground_max > 20 and trees < 1000)", false},
      // and binds closer than or.
      {"trees > 5000 and ground_max > 0 or water_share > 0", true},
      {"trees > 5000 and (ground_max > 0 or water_share > 0)", false},
      {"narrow_hall == 0 and no_fort != 1", true},
      {"fort_side == north", true},
      {"fort_side != 'north'", false},
      {"sha256 == \"00ff000000000000000000000000000000000000000000000000000000000000\"", true},
      {"sha256 == 00ff000000000000000000000000000000000000000000000000000000000000", true},
      {"sha256 != 00ff111111111111111111111111111111111111111111111111111111111111", true},
      {"  ( ( blue_ground_mean >= 12.5 ) )  ", true},
  };
  const SurveyRow row = sample_row();
  for (const MatchCase& c : cases) {
    std::string error;
    const auto condition = SurveyCondition::parse(c.where, error);
    // Has to stop the test on a failed parse, because the next line dereferences the result.
    ASSERT_TRUE(condition) << c.where << ": " << error;
    EXPECT_EQ(condition->matches(row), c.matches) << c.where;
  }
}

struct ErrorCase {
  const char* where;
  const char* error;  // the start of the message
};

// Messages about a misplaced piece quote the text from there to its end, so "trees > 1 xor trees <
// 5" is reported at 'xor trees < 5'.
TEST(SurveyCondition, RefusesWhatItCannotReadNamingIt) {
  const ErrorCase cases[] = {
      {"watr_share > 0.1", "unknown column 'watr_share' (the columns: seed, fort_side,"},
      {"", "expected a column name at the end"},
      {"water_share", "expected <, <=, >, >=, == or != after 'water_share', not the end"},
      {"water_share = 0.1", "expected <, <=, >, >=, == or != after 'water_share', not '= 0.1'"},
      {"water_share > much", "'water_share' compares with a number, not 'much'"},
      {"water_share > 0x10", "'water_share' compares with a number, not '0x10'"},
      {"water_share > 1.5.2", "'water_share' compares with a number, not '1.5.2'"},
      {"water_share > inf", "'water_share' compares with a number, not 'inf'"},
      {"fort_side < north", "'fort_side' is a word: compare it with == or != only"},
      {"sha256 == 'abc", "a quote after 'sha256' is not closed"},
      // Words no row can hold: a typo would otherwise match nothing, silently.
      {"fort_side == nort", "'fort_side' is east, west, north or south, not 'nort'"},
      {"fort_side != East", "'fort_side' is east, west, north or south, not 'East'"},
      {"sha256 == 00ff", "'sha256' is 64 lower-case hex digits, not '00ff'"},
      {"sha256 == '00FF000000000000000000000000000000000000000000000000000000000000'", "'sha256' is 64 lower-case hex digits, not '00FF"},
      {"(trees > 1", "missing ')' at the end"},
      {"trees > 1)", "expected and, or or the end at ')'"},
      {"trees > 1 and", "expected a column name at the end"},
      {"trees > 1 xor trees < 5", "expected and, or or the end at 'xor trees < 5'"},
      {"not not", "expected a column name at the end"},
  };
  for (const ErrorCase& c : cases) {
    std::string error;
    EXPECT_FALSE(SurveyCondition::parse(c.where, error)) << c.where;
    // rfind with position 0 can match only at the very start, so this is a prefix test; a long
    // message, such as the list of columns, need not be spelled out in the table.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.where << ": " << error;
  }
}

// Parentheses and chains of "not" both count as nesting, and either must end in an ordinary
// refusal however long the text is.
TEST(SurveyCondition, DeepNestingIsRefusedNotACrash) {
  std::string error;
  EXPECT_FALSE(SurveyCondition::parse(std::string(100000, '(') + "trees > 1" + std::string(100000, ')'), error));
  EXPECT_EQ(error, "the condition is nested more than 100 deep");
  std::string nots;
  for (int i = 0; i < 100000; ++i) nots += "not ";
  EXPECT_FALSE(SurveyCondition::parse(nots + "trees > 1", error));
  // 50 levels lie under the limit of 100, so the limit does not get in the way of moderate
  // nesting.
  EXPECT_TRUE(SurveyCondition::parse(std::string(50, '(') + "trees > 1" + std::string(50, ')'), error)) << error;
}

struct StageCase {
  const char* where;
  SurveyStage stage;
};

// The stage is the furthest one among all the columns named, whatever the operators: "water_share
// > 0 or trees > 1" needs plants, although the ground column alone could make it true.
TEST(SurveyCondition, NeedsTheFurthestStageOfItsColumns) {
  const StageCase cases[] = {
      {"water_share > 0 and blue_flat_share < 1 and relief == 1", SurveyStage::ground},
      {"water_share > 0 or trees > 1", SurveyStage::plants},
      {"terrain_draws > 0", SurveyStage::plants},
      {"not highest_solid > 30 and trees > 1", SurveyStage::solids},
      {"narrow_hall == 1 or trees > 1", SurveyStage::fort},
      {"fort_draws > 0", SurveyStage::fort},
      {"trees > 1 and sha256 != aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", SurveyStage::file},
  };
  for (const StageCase& c : cases) {
    std::string error;
    const auto condition = SurveyCondition::parse(c.where, error);
    ASSERT_TRUE(condition) << error;
    EXPECT_EQ(condition->stage(), c.stage) << c.where;
  }
}

}  // namespace

}  // namespace zorv
