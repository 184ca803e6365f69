/*
 * Turns settings between text and the fields of Options, and judges whether they are in range.
 * set_setting reads one named setting and setting_text writes one back, while check_options tests
 * a whole Options however it was filled. Failure is a returned message and success is nullopt, so
 * a result that tests true means refusal. Numbers are read and written in the classic locale, so
 * the user's locale cannot change the decimal point.
 */
#include "zorv/settings.hpp"

#include <charconv>
#include <locale>
#include <sstream>

namespace zorv {

namespace {

// Reads the whole text as one decimal number in the classic locale: no
// spaces around it, nothing after it. "inf" and "nan" are not numbers here.
std::optional<double> read_number(std::string_view text) {
  std::istringstream in{std::string(text)};
  in.imbue(std::locale::classic());
  double value;
  in >> std::noskipws >> value;
  // The extraction stops at the first character it cannot use, so "1.5x" yields 1.5 and is caught
  // only by this look at what follows. With noskipws a leading space fails the extraction itself.
  if (!in || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  return value;
}

// The shortest text (in the classic locale) that reads back as value.
std::string write_number(double value) {
  std::string text;
  // Tries one more digit until the text reads back equal: 0.25 first gives "0.2", which differs,
  // then "0.25". Seventeen digits are enough for every finite double. NaN and the infinities never
  // read back, so they run through all the rounds and keep their last text.
  for (int digits = 1; digits <= 17; ++digits) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(digits);
    out << value;
    text = out.str();
    if (read_number(text) == value) break;
  }
  return text;
}

// The text as given, in single quotes. (Built by appending: g++ 12 warns
// falsely about "'" + std::string.)
std::string quoted(std::string_view text) {
  std::string q(1, '\'');
  q.append(text);
  q += '\'';
  return q;
}

std::string range_message(const char* name, double lo, double hi, const std::string& got) {
  return std::string(name) + " must be a number from " + write_number(lo) + " to " + write_number(hi) + ", not " + got;
}

// NaN fails both comparisons and so is out of every range.
bool in_range(double value, double lo, double hi) { return value >= lo && value <= hi; }

// Assigns only after the text has parsed and passed the range test, so a refusal keeps the old
// value. The message quotes the text as typed, not the number read from it.
std::optional<std::string> set_number(double& setting, const char* name, double lo, double hi, std::string_view text) {
  const std::optional<double> value = read_number(text);
  if (!value || !in_range(*value, lo, hi)) return range_message(name, lo, hi, quoted(text));
  setting = *value;
  return std::nullopt;
}

std::string whole_range_message(const char* name, int lo, int hi, const std::string& got) {
  return std::string(name) + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
         ", not " + got;
}

// Decimal digits only, with an optional minus sign (so that "-1" is refused
// as out of range rather than as not a number).
std::optional<std::string> set_whole(int& setting, const char* name, int lo, int hi, std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that does not fit, so "5.0" is refused because stop is
  // not at the end. A number too big for int sets error, and gets the same message as one out of
  // range.
  if (text.empty() || error != std::errc{} || stop != end || value < lo || value > hi)
    return whole_range_message(name, lo, hi, quoted(text));
  setting = value;
  return std::nullopt;
}

}  // namespace

// Reports only the first problem, in the order fort, relief, trees, sea. The thread count is not
// judged here.
std::optional<std::string> check_options(const Options& options) {
  bool known_side = false;
  for (FortSide side : FORT_SIDES) known_side = known_side || options.fort_side == side;
  if (!known_side) return std::string("fort must be east, west, north or south");
  if (!in_range(options.relief, RELIEF_MIN, RELIEF_MAX))
    return range_message("relief", RELIEF_MIN, RELIEF_MAX, write_number(options.relief));
  if (!in_range(options.trees, TREES_MIN, TREES_MAX))
    return range_message("trees", TREES_MIN, TREES_MAX, write_number(options.trees));
  if (options.sea < SEA_MIN || options.sea > SEA_MAX)
    return whole_range_message("sea", SEA_MIN, SEA_MAX, std::to_string(options.sea));
  return std::nullopt;
}

// Changes at most the one named field, and nothing when it returns a message. The other fields are
// not looked at, so success does not mean that the whole of options is valid.
std::optional<std::string> set_setting(Options& options, std::string_view name, std::string_view text) {
  if (name == "fort") {
    for (FortSide side : FORT_SIDES)
      if (text == fort_side_name(side)) {
        options.fort_side = side;
        return std::nullopt;
      }
    return "fort must be east, west, north or south, not " + quoted(text);
  }
  if (name == "relief") return set_number(options.relief, "relief", RELIEF_MIN, RELIEF_MAX, text);
  if (name == "trees") return set_number(options.trees, "trees", TREES_MIN, TREES_MAX, text);
  if (name == "sea") return set_whole(options.sea, "sea", SEA_MIN, SEA_MAX, text);
  if (name == "no-fort") {
    if (text != "true" && text != "false") return "no-fort must be true or false, not " + quoted(text);
    options.no_fort = text == "true";
    return std::nullopt;
  }
  return "unknown setting " + quoted(name) + " (the settings are fort, relief, sea, trees and no-fort)";
}

std::string setting_text(const Options& options, std::string_view name) {
  if (name == "fort") return fort_side_name(options.fort_side);
  if (name == "relief") return write_number(options.relief);
  if (name == "trees") return write_number(options.trees);
  if (name == "sea") return std::to_string(options.sea);
  if (name == "no-fort") return options.no_fort ? "true" : "false";
  return "";
}

// Lists only what differs from a default Options, so default settings give no words at all. A
// relief of 1.5 with the fort left out gives "--relief 1.5 --no-fort", if 1.5 is not the default.
// Start regions and the thread count are not listed, even when changed.
std::string settings_arguments(const Options& options) {
  const Options defaults;
  std::string words;
  const auto add = [&words](const std::string& word) {
    if (!words.empty()) words += ' ';
    words += word;
  };
  if (options.fort_side != defaults.fort_side) add("--fort " + setting_text(options, "fort"));
  if (options.relief != defaults.relief) add("--relief " + setting_text(options, "relief"));
  if (options.sea != defaults.sea) add("--sea " + setting_text(options, "sea"));
  if (options.trees != defaults.trees) add("--trees " + setting_text(options, "trees"));
  if (options.no_fort) add("--no-fort");
  return words;
}

}  // namespace zorv
