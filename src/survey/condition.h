// A condition on survey rows, as `zorvtool find --where` takes it:
// comparisons of columns with values (<, <=, >, >=, ==, !=) joined by and, or,
// not and parentheses. "water_share > 0.1 and not (fort_side == north)".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "survey/survey.h"

namespace zorv {

class SurveyCondition {
 public:
  // The condition, or (in error) why the text is not one, naming the unknown
  // column or the place that cannot be read.
  static std::optional<SurveyCondition> parse(const std::string& text, std::string& error);

  // Compares each column's text as the row prints it: numbers as numbers,
  // fort_side and sha256 as words (== and != only).
  bool matches(const SurveyRow& row) const;

  // The furthest stage the columns it reads need: a row surveyed that far
  // gives the same answer as the whole row.
  SurveyStage stage() const { return stage_; }

 private:
  enum class Op { LESS, LESS_EQUAL, GREATER, GREATER_EQUAL, EQUAL, NOT_EQUAL };
  struct Node {
    enum class Kind { COMPARE, AND, OR, NOT } kind = Kind::COMPARE;
    int left = -1, right = -1;  // operands of AND, OR, NOT (left only)
    const SurveyColumn* column = nullptr;
    Op op = Op::EQUAL;
    double number = 0;
    std::string word;  // for text columns
  };
  class Parser;

  bool evaluate(int node, const SurveyRow& row) const;

  std::vector<Node> nodes_;
  int root_ = -1;
  SurveyStage stage_ = SurveyStage::ground;
};

}  // namespace zorv
