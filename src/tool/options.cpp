/*
 * Walks a command's words one at a time: next() loads a word and classifies it, then is() tests it
 * and value() or no_value() settles its argument, so next() must come first.
 */
#include <cstdio>

#include "tool/tool.h"

namespace zorv {

bool OptionReader::next() {
  if (at_ >= words_.size()) return false;
  word_ = words_[at_++];
  has_inline_value_ = false;
  // A lone "-" is an operand, as is everything after "--".
  operand_ = options_ended_ || word_.size() < 2 || word_[0] != '-';
  if (!operand_ && word_ == "--") {
    options_ended_ = true;
    return next();
  }
  if (!operand_ && word_.rfind("--", 0) == 0) {
    // "--scale=2" is split into the name "--scale" and the value "2"; short options are not split.
    const size_t equals = word_.find('=');
    if (equals != std::string::npos) {
      inline_value_ = word_.substr(equals + 1);
      has_inline_value_ = true;
      word_.resize(equals);
    }
  }
  return true;
}

bool OptionReader::is(const char* short_name, const char* long_name) const {
  if (operand_) return false;
  return (short_name && word_ == short_name) || (long_name && word_ == long_name);
}

bool OptionReader::value(std::string& out) {
  // An inline value wins; otherwise the next word is consumed, even if it starts with a dash.
  if (has_inline_value_) {
    out = inline_value_;
    return true;
  }
  if (at_ >= words_.size()) {
    usage_error("option '" + word_ + "' needs a value");
    return false;
  }
  out = words_[at_++];
  return true;
}

bool OptionReader::no_value() const {
  if (!has_inline_value_) return true;
  usage_error("option '" + word_ + "' takes no value");
  return false;
}

int OptionReader::usage_error(const std::string& message) const {
  std::fprintf(stderr, "zorvtool %s: %s\nTry 'zorvtool %s --help'.\n", command_, message.c_str(), command_);
  return EXIT_USAGE;
}

}  // namespace zorv
