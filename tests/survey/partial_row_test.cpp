// A row surveyed only as far as a stage has that stage's columns (and the
// earlier ones') exactly as the whole row has them.
#include <gtest/gtest.h>

#include <sstream>

#include "survey/survey.h"

namespace zorv {

namespace {

std::vector<std::string> cells(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line.substr(0, line.size() - 1));
  for (std::string cell; std::getline(in, cell, ',');) out.push_back(cell);
  return out;
}

TEST(PartialRow, EachStageGivesItsColumnsAsTheWholeRow) {
  Surveyor surveyor;
  const std::vector<std::string> names = cells(survey_csv_header());
  Options turned;
  turned.relief = 2;
  turned.fort_side = FortSide::north;
  for (const Options& options : {Options{}, turned}) {
    SurveyRow whole;
    ASSERT_FALSE(surveyor.survey(16, options, whole));
    const std::vector<std::string> expected = cells(survey_csv_row(whole));
    for (SurveyStage stage : {SurveyStage::ground, SurveyStage::plants, SurveyStage::fort, SurveyStage::solids}) {
      SurveyRow partial;
      ASSERT_FALSE(surveyor.survey(16, options, partial, stage));
      const std::vector<std::string> got = cells(survey_csv_row(partial));
      for (size_t i = 0; i < names.size(); ++i) {
        if (survey_column(names[i])->stage > stage) continue;
        EXPECT_EQ(got[i], expected[i]) << names[i] << " at stage " << int(stage);
      }
    }
    // The surveyor's buffers left by a shorter run do not leak into the next whole one.
    SurveyRow again;
    ASSERT_FALSE(surveyor.survey(16, options, again));
    EXPECT_EQ(survey_csv_row(again), survey_csv_row(whole));
  }
}

}  // namespace

}  // namespace zorv
