/*
 * Walks the argument words by the same rules as parse_options and turns what the user may not
 * expect into lines of text, changing neither the words nor the settings. A helper that lets a
 * letter take the following word advances the shared index r, so the main loop does not go on to
 * report that word as ignored. The walk has to see the words before parse_options moves them.
 */
#include "app/command_line_warnings.h"

#include <cstring>

#include "app/entry.h"

namespace {

// Must hold the letters read_command_line passes to parse_options, or the two would split words
// differently.
constexpr char PARAMETER_LETTERS[] = "so";
constexpr char FLAG_LETTERS[] = "dh?";

struct LongName {
  const char* name;
  const char* short_form;
};

constexpr LongName LONG_NAMES[] = {{"seed", "-s"}, {"output", "-o"}, {"debug", "-d"}, {"help", "-h"}};

// strchr also finds the terminating zero, so callers stop at the end of a word before asking.
bool takes_parameter(char letter) { return std::strchr(PARAMETER_LETTERS, letter) != nullptr; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A seed is read up to its first character that is not a digit; anything left
// over, or no digits at all, deserves a word.
bool is_whole_number(const char* text) {
  while (is_space(*text)) ++text;
  if (*text == '-' || *text == '+') ++text;
  const char* digits = text;
  while (*text >= '0' && *text <= '9') ++text;
  // "12x" fails on the leftover x, "-" on having no digits.
  return text != digits && *text == '\0';
}

std::string seed_reading(const char* text) { return "seed " + std::to_string(seed_from_text(text)); }

const char* suggested_short_form(const char* word) {
  const char* name = word + 2;
  // Stopping at "=" lets "--seed=5" suggest -s; the length test keeps "--see" from matching.
  const size_t length = std::strcspn(name, "=");
  for (const LongName& known : LONG_NAMES)
    if (std::strlen(known.name) == length && std::strncmp(name, known.name, length) == 0) return known.short_form;
  return nullptr;
}

// "--output" is the letters -, o, the last taking "utput" as its value.
std::string long_word_reading(int argc, char* const* argv, int& r) {
  const char* word = argv[r];
  std::string letters;
  const char* parameter = nullptr;
  char parameter_letter = 0;
  // "--seed=5" gives the letters - and s with the value "eed=5", which reads as seed 0.
  for (const char* c = word + 1; *c != '\0'; ++c) {
    if (!letters.empty()) letters += ", ";
    letters += *c;
    if (!takes_parameter(*c)) continue;
    parameter_letter = *c;
    if (c[1] != '\0') parameter = c + 1;
    else if (r + 1 < argc) parameter = argv[++r];
    break;
  }
  std::string line = "'";
  line.append(word).append("' read as the letters ").append(letters);
  if (parameter) {
    line.append(" with the value '").append(parameter).append("'");
    if (parameter_letter == 's') line.append(" (").append(seed_reading(parameter)).append(")");
  }
  // Only letters read as options are searched: in "--seed" the d is part of the value of s.
  if (letters.find('d') != std::string::npos) line += ", so d draws the start regions";
  if (const char* short_form = suggested_short_form(word)) line += std::string("; did you mean ") + short_form + "?";
  return line;
}

void add_group_warnings(int argc, char* const* argv, int& r, std::vector<std::string>& lines) {
  const char* word = argv[r];
  for (const char* c = word + 1; *c != '\0'; ++c) {
    if (takes_parameter(*c)) {
      // With no word left the parameter stays null and no line is added, since the parser fails on
      // that command line itself.
      const char* parameter = c[1] != '\0' ? c + 1 : (r + 1 < argc ? argv[++r] : nullptr);
      if (*c == 's' && parameter && !is_whole_number(parameter))
        lines.push_back("seed '" + std::string(parameter) + "' read as " + seed_reading(parameter));
      return;
    }
    if (!std::strchr(FLAG_LETTERS, *c))
      lines.push_back("ignoring unknown option letter '" + std::string(1, *c) + "' in '" + word + "'");
  }
}

std::string ignored_word(const char* word) { return "ignoring '" + std::string(word) + "': not an option"; }

}  // namespace

std::vector<std::string> command_line_warnings(int argc, char* const* argv) {
  std::vector<std::string> lines;
  for (int r = 1; r < argc; ++r) {
    const char* word = argv[r];
    if (word[0] != '-') {
      lines.push_back(ignored_word(word));
    } else if (word[1] == '\0') {
      // A lone "-" ends the options: whatever follows is left alone.
      for (++r; r < argc; ++r) lines.push_back(ignored_word(argv[r]));
    } else if (word[1] == '-') {
      lines.push_back(long_word_reading(argc, argv, r));
    } else {
      add_group_warnings(argc, argv, r, lines);
    }
  }
  return lines;
}
