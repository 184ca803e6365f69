/*
 * Turns a condition's text into a tree of nodes and tests survey rows against it. A
 * recursive-descent parser with one method per level of precedence (or, and, not, comparison)
 * reads the text from left to right and appends nodes to the condition's vector, operands before
 * the node that joins them. Nodes name each other by index, so a condition can be copied or moved.
 * Parsing also records the furthest stage that the columns read need. Matching walks the tree from
 * the root, so it needs a condition that parse returned: a default one has root -1.
 */
#include "survey/condition.h"

#include <cctype>
#include <cstdlib>

#include "zorv/layout.hpp"

namespace zorv {

namespace {

// Deeper nesting than any condition a person writes; the parser recurses per level.
constexpr int MOST_NESTING = 100;

// std::isalnum is undefined for negative arguments other than EOF, and a byte above 127 is
// negative where char is signed; hence the cast.
bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// "text" from `at`, shortened for a message.
std::string excerpt(const std::string& text, size_t at) {
  if (at >= text.size()) return "the end";
  std::string rest = text.substr(at, 24);
  // Exactly 24 remaining characters are shown whole; 25 or more are cut and get the dots.
  if (at + 24 < text.size()) rest += "...";
  return "'" + rest + "'";
}

// Why `word` can be no value of the word column `name` (a word that no row
// can hold would silently match nothing), or "" when it can be one.
std::string impossible_word(const std::string& name, const std::string& word) {
  if (name == "fort_side") {
    for (const FortSide side : FORT_SIDES)
      if (word == fort_side_name(side)) return "";
    return "'fort_side' is east, west, north or south, not " + excerpt(word, 0);
  }
  if (name == "sha256") {
    // Upper-case digits are refused because sha256_hex writes lower case and evaluate compares the
    // strings exactly.
    const bool hex = word.size() == 64 && word.find_first_not_of("0123456789abcdef") == std::string::npos;
    return hex ? "" : "'sha256' is 64 lower-case hex digits, not " + excerpt(word, 0);
  }
  return "";
}

}  // namespace

// Serves one parse, and keeps references to the text and the condition, which must outlive it. at_
// is the first character not yet consumed. A parse method that returns false has set error_
// through fail, and its callers pass the false straight up.
class SurveyCondition::Parser {
 public:
  Parser(const std::string& text, SurveyCondition& condition) : text_(text), condition_(condition) {}

  // On failure returns false with error set.
  bool parse(std::string& error) {
    int root = -1;
    // Text left over after a complete condition is an error too: in "sea > 1 sea < 2" the tree
    // ends after the 1 and expect_end refuses the second sea.
    if (!parse_or(root, 0) || !expect_end()) {
      error = error_;
      return false;
    }
    condition_.root_ = root;
    return true;
  }

 private:
  void skip_space() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }

  // The next word (letters, digits, _) without moving past it.
  std::string peek_word() {
    // Spaces are consumed even when the word is not, so that at_ stands on the word's first
    // character and callers can move on by adding its length.
    skip_space();
    size_t end = at_;
    while (end < text_.size() && is_word_char(text_[end])) ++end;
    return text_.substr(at_, end - at_);
  }

  // Compares the whole next word, so a name such as "order" is not read as "or". Case counts:
  // "AND" is no keyword.
  bool take_keyword(const char* keyword) {
    if (peek_word() != keyword) return false;
    at_ += std::char_traits<char>::length(keyword);
    return true;
  }

  bool take_char(char c) {
    skip_space();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  // Keeps the first message if one is already set, and returns false so that a caller can report
  // and give up in one statement.
  bool fail(const std::string& message) {
    if (error_.empty()) error_ = message;
    return false;
  }

  static Node joined(Node::Kind kind, int left, int right) {
    Node node;
    node.kind = kind;
    node.left = left;
    node.right = right;
    return node;
  }

  // Gives back an index, not a pointer, because a later push_back may move the nodes.
  int add(Node node) {
    condition_.nodes_.push_back(std::move(node));
    return static_cast<int>(condition_.nodes_.size()) - 1;
  }

  // Each round makes the tree so far the left operand of a new node, so "a or b or c" becomes
  // OR(OR(a, b), c). For "a and b or c" the nodes are a = 0, b = 1, AND = 2, c = 3, OR = 4, and
  // the root is 4.
  bool parse_or(int& node, int depth) {
    if (!parse_and(node, depth)) return false;
    while (take_keyword("or")) {
      int right = -1;
      if (!parse_and(right, depth)) return false;
      node = add(joined(Node::Kind::OR, node, right));
    }
    return true;
  }

  // Called for each operand of "or", so "and" binds tighter: "a or b and c" is OR(a, AND(b, c)).
  bool parse_and(int& node, int depth) {
    if (!parse_not(node, depth)) return false;
    while (take_keyword("and")) {
      int right = -1;
      if (!parse_not(right, depth)) return false;
      node = add(joined(Node::Kind::AND, node, right));
    }
    return true;
  }

  bool parse_not(int& node, int depth) {
    // Each "not" and each parenthesis comes back through here with depth one higher, so this one
    // test bounds the nesting. Depth 100 still passes, 101 fails.
    if (depth > MOST_NESTING) return fail("the condition is nested more than " + std::to_string(MOST_NESTING) + " deep");
    // Takes only the next operand: "not a and b" is AND(NOT(a), b). Recursing into parse_not also
    // allows "not not a".
    if (take_keyword("not")) {
      int operand = -1;
      if (!parse_not(operand, depth + 1)) return false;
      node = add(joined(Node::Kind::NOT, operand, -1));
      return true;
    }
    // Parentheses get no node of their own; node is simply the root of what they enclose.
    if (take_char('(')) {
      if (!parse_or(node, depth + 1)) return false;
      if (!take_char(')')) return fail("missing ')' at " + excerpt(text_, at_));
      return true;
    }
    return parse_comparison(node);
  }

  bool parse_comparison(int& node) {
    const std::string name = peek_word();
    if (name.empty()) return fail("expected a column name at " + excerpt(text_, at_));
    Node compare;
    compare.kind = Node::Kind::COMPARE;
    compare.column = survey_column(name);
    if (!compare.column) return fail("unknown column '" + name + "' (the columns: " + survey_column_list() + ")");
    at_ += name.size();
    if (!parse_operator(compare.op, name)) return false;
    if (!parse_value(compare)) return false;
    // SurveyStage's values stand in the order of the run, so the largest one covers all the
    // columns: ground_max together with trees needs plants.
    if (compare.column->stage > condition_.stage_) condition_.stage_ = compare.column->stage;
    node = add(std::move(compare));
    return true;
  }

  bool parse_operator(Op& op, const std::string& name) {
    skip_space();
    // The two-character operators come first. With "<" ahead of "<=", the text "<= 3" would match
    // "<" and leave "= 3" to parse_value, which would refuse it.
    static const struct {
      const char* text;
      Op op;
    } OPERATORS[] = {{"<=", Op::LESS_EQUAL}, {">=", Op::GREATER_EQUAL}, {"==", Op::EQUAL},
                     {"!=", Op::NOT_EQUAL},  {"<", Op::LESS},           {">", Op::GREATER}};
    for (const auto& candidate : OPERATORS)
      if (text_.compare(at_, std::char_traits<char>::length(candidate.text), candidate.text) == 0) {
        op = candidate.op;
        at_ += std::char_traits<char>::length(candidate.text);
        return true;
      }
    return fail("expected <, <=, >, >=, == or != after '" + name + "', not " + excerpt(text_, at_));
  }

  bool parse_value(Node& compare) {
    skip_space();
    const std::string name = compare.column->name;
    if (compare.column->kind == SurveyColumn::Kind::TEXT) {
      if (compare.op != Op::EQUAL && compare.op != Op::NOT_EQUAL)
        return fail("'" + name + "' is a word: compare it with == or != only");
      if (!parse_word(compare.word, name)) return false;
      const std::string impossible = impossible_word(name, compare.word);
      return impossible.empty() || fail(impossible);
    }
    // Flag columns take this path as well, since they print as 0 or 1: "no_fort == 1".
    const char* start = text_.c_str() + at_;
    char* end = nullptr;
    // Decimal numbers only: no hex, inf or nan, which strtod would also take.
    const bool decimal = at_ < text_.size() && (std::isdigit(static_cast<unsigned char>(*start)) ||
                                                ((*start == '-' || *start == '+' || *start == '.') &&
                                                 at_ + 1 < text_.size() &&
                                                 (std::isdigit(static_cast<unsigned char>(start[1])) || start[1] == '.')));
    if (decimal) compare.number = std::strtod(start, &end);
    // `decimal` is tested first because end is still null without it. "-." passes the look ahead,
    // but strtod reads nothing from it and end stays at start. The number must also end cleanly:
    // "3abc" and "1.2.3" are refused, "3)" is accepted.
    if (!decimal || end == start || (*end && (is_word_char(*end) || *end == '.')) ||
        (text_.compare(at_, 2, "0x") == 0 || text_.compare(at_, 2, "0X") == 0))
      return fail("'" + name + "' compares with a number, not " + excerpt(text_, at_));
    at_ += static_cast<size_t>(end - start);
    return true;
  }

  // A word of letters, digits and _, or any text in single or double quotes.
  bool parse_word(std::string& word, const std::string& name) {
    if (at_ < text_.size() && (text_[at_] == '\'' || text_[at_] == '"')) {
      // The text runs to the next quote of the same kind. There are no escapes, but the other kind
      // of quote may stand inside.
      const size_t close = text_.find(text_[at_], at_ + 1);
      if (close == std::string::npos) return fail("a quote after '" + name + "' is not closed");
      word = text_.substr(at_ + 1, close - at_ - 1);
      at_ = close + 1;
      return true;
    }
    word = peek_word();
    if (word.empty()) return fail("expected a word to compare '" + name + "' with, at " + excerpt(text_, at_));
    at_ += word.size();
    return true;
  }

  bool expect_end() {
    skip_space();
    if (at_ < text_.size()) return fail("expected and, or or the end at " + excerpt(text_, at_));
    return true;
  }

  const std::string& text_;
  SurveyCondition& condition_;
  size_t at_ = 0;
  std::string error_;
};

std::optional<SurveyCondition> SurveyCondition::parse(const std::string& text, std::string& error) {
  SurveyCondition condition;
  Parser parser(text, condition);
  if (!parser.parse(error)) return std::nullopt;
  return condition;
}

bool SurveyCondition::matches(const SurveyRow& row) const { return evaluate(root_, row); }

// The operands of AND and OR are evaluated left to right, and the right one is skipped once the
// left one decides.
bool SurveyCondition::evaluate(int index, const SurveyRow& row) const {
  const Node& node = nodes_[static_cast<size_t>(index)];
  switch (node.kind) {
    case Node::Kind::AND:
      return evaluate(node.left, row) && evaluate(node.right, row);
    case Node::Kind::OR:
      return evaluate(node.left, row) || evaluate(node.right, row);
    case Node::Kind::NOT:
      return !evaluate(node.left, row);
    case Node::Kind::COMPARE:
      break;
  }
  const std::string text = node.column->value(row);
  // With != the right-hand side is false, so the result is true exactly when the words differ: for
  // "fort_side != north" on an east row, false == false gives true.
  if (node.column->kind == SurveyColumn::Kind::TEXT) return (text == node.word) == (node.op == Op::EQUAL);
  // The number as the row prints it, so that a match is what the printed row shows.
  const double value = std::strtod(text.c_str(), nullptr);
  // A water_share of 0.10004 prints as 0.1000, so "water_share == 0.1" matches it and "water_share
  // > 0.1" does not.
  switch (node.op) {
    case Op::LESS:
      return value < node.number;
    case Op::LESS_EQUAL:
      return value <= node.number;
    case Op::GREATER:
      return value > node.number;
    case Op::GREATER_EQUAL:
      return value >= node.number;
    case Op::EQUAL:
      return value == node.number;
    case Op::NOT_EQUAL:
      return value != node.number;
  }
  return false;
}

}  // namespace zorv
