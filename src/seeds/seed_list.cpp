/*
 * Turns user-written seed text into a compact list of 32-bit seed ranges, and cuts that list into
 * pieces for split runs. Text is split at commas and whitespace, each item is checked and read as
 * a 64-bit number, and only then wrapped to a signed 32-bit seed and added as a range. Ranges stay
 * unexpanded: a running table of start positions lets lookups and slices find the right one by
 * binary search. Parse failures are reported as text in the result's error field, so a caller must
 * check that before using the values beside it.
 */
#include <algorithm>
#include <optional>

#include "zorv/seeds.hpp"

namespace zorv {

namespace {

// The limits span both the signed and the unsigned 32-bit reading, so they need 64 bits. Above
// 2147483647 a seed is a second spelling of a negative one: 4294967295 wraps to -1.
constexpr std::int64_t LOWEST_SEED = -2147483648LL;
constexpr std::int64_t HIGHEST_SEED = 4294967295LL;
constexpr const char* SEED_FORM = "seeds are decimal whole numbers from -2147483648 to 4294967295";

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// The same six characters are listed in the blank-word check of the word-list parser; the two sets
// must stay equal.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.push_back('\'');
  quoted.append(text);
  quoted.push_back('\'');
  return quoted;
}

// The value as written, before wrapping; nullopt when it is not a decimal
// whole number. Values far out of range saturate, so they still read as too big.
std::optional<std::int64_t> read_number(std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  if (text.empty() || !std::all_of(text.begin(), text.end(), is_digit)) return std::nullopt;
  std::int64_t value = 0;
  // Clamping at every digit keeps the product far below the 64-bit limit however long the text is.
  // The clamp value is one past the highest seed, and its negation is below the lowest, so the
  // range check rejects both.
  for (char c : text) value = std::min<std::int64_t>(value * 10 + (c - '0'), HIGHEST_SEED + 1);
  return negative ? -value : value;
}

// As zorvgen's -s: the low 32 bits, as a signed seed.
std::int32_t wrapped(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

// Reads one seed of an item; on failure sets error, naming the part and the item.
std::optional<std::int64_t> read_seed(std::string_view part, std::string_view item, std::string& error) {
  // A part as long as its item is the whole item, so the message names the item only when the part
  // is one end of a range.
  const std::string where = part.size() == item.size() ? "" : " in " + quoted(item);
  const std::optional<std::int64_t> value = read_number(part);
  if (!value) {
    error = "not a seed: " + quoted(part) + where + " (" + SEED_FORM + ")";
  } else if (*value < LOWEST_SEED || *value > HIGHEST_SEED) {
    error = "seed out of range: " + quoted(part) + where + " (" + SEED_FORM + ")";
  } else {
    return value;
  }
  return std::nullopt;
}

// One item: a seed, or a range FIRST-LAST whose first seed may be negative.
std::optional<SeedRange> read_item(std::string_view item, std::string& error) {
  // The search starts at index 1 so that a leading minus is not taken for the separator: -5--3
  // splits at index 2 into -5 and -3.
  const size_t dash = item.find('-', 1);
  if (dash == std::string_view::npos) {
    const auto seed = read_seed(item, item, error);
    if (!seed) return std::nullopt;
    return SeedRange{wrapped(*seed), wrapped(*seed)};
  }
  const std::string_view first_text = item.substr(0, dash), last_text = item.substr(dash + 1);
  if (last_text.empty()) {
    error = "range without an end: " + quoted(item);
    return std::nullopt;
  }
  const auto first = read_seed(first_text, item, error);
  if (!first) return std::nullopt;
  const auto last = read_seed(last_text, item, error);
  if (!last) return std::nullopt;
  const SeedRange range{wrapped(*first), wrapped(*last)};
  // Order is judged on the wrapped seeds: 2147483647-2147483648 ascends as written but runs from
  // 2147483647 to -2147483648, so it is refused. The message then adds the wrapped ends, since the
  // written ones would not explain it.
  if (range.first > range.last) {
    error = "range runs backwards: " + quoted(item);
    if (range.first != *first || range.last != *last)
      error += " (as seeds, " + std::to_string(range.first) + " to " + std::to_string(range.last) + ")";
    return std::nullopt;
  }
  return range;
}

}  // namespace

SeedParse parse_seed(std::string_view text) {
  SeedParse parse;
  // The text is taken whole, so surrounding spaces or a range such as 1-5 count as errors.
  if (const std::optional<std::int64_t> value = read_seed(text, text, parse.error)) parse.seed = wrapped(*value);
  return parse;
}

void SeedList::add(SeedRange range) {
  // The start is the size before this range is counted, which keeps starts_ parallel to ranges_
  // and ascending, as the binary searches require.
  starts_.push_back(size_);
  ranges_.push_back(range);
  size_ += range.size();
}

std::int32_t SeedList::at(std::uint64_t index) const {
  // The last start not above index marks the range. With 5-7 and 10-11 the starts are 0 and 3, so
  // index 3 gives range 1, offset 0, seed 10. The index must be below the list's size.
  const size_t range = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), index) - starts_.begin()) - 1;
  return static_cast<std::int32_t>(ranges_[range].first + static_cast<std::int64_t>(index - starts_[range]));
}

// Takes positions begin up to but not including end; an end past the list is cut to its size, but
// a non-empty request must begin inside the list. For 5-7 and 10-11, slice(2, 4) yields 7-7 and
// 10-10.
SeedList SeedList::slice(std::uint64_t begin, std::uint64_t end) const {
  SeedList part;
  if (begin >= end) return part;
  // The first range that holds position begin, then range by range.
  size_t range = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), begin) - starts_.begin()) - 1;
  for (; range < ranges_.size() && starts_[range] < end; ++range) {
    const std::uint64_t from = std::max(begin, starts_[range]) - starts_[range];
    const std::uint64_t to = std::min(end, starts_[range] + ranges_[range].size()) - starts_[range];  // exclusive
    part.add({static_cast<std::int32_t>(ranges_[range].first + static_cast<std::int64_t>(from)),
              static_cast<std::int32_t>(ranges_[range].first + static_cast<std::int64_t>(to - 1))});
  }
  return part;
}

SeedList seed_list_part(const SeedList& seeds, std::uint64_t part, std::uint64_t parts) {
  // part k of n starts after k - 1 parts: (k - 1) * (size / n) seeds plus one
  // for each earlier part that takes one of the size % n left over.
  const std::uint64_t base = seeds.size() / parts, extra = seeds.size() % parts;
  // Here k counts the parts that come before. Ten seeds in 4 parts give base 2 and extra 2, so the
  // starts are 0, 3, 6, 8 and 10. With more parts than seeds the later parts start and end at the
  // same position and are empty. parts must not be zero.
  const auto start = [&](std::uint64_t k) { return k * base + std::min(k, extra); };
  return seeds.slice(start(part - 1), start(part));
}

ShardParse parse_shard(std::string_view text) {
  ShardParse parse;
  const size_t slash = text.find('/');
  const auto whole = [](std::string_view digits, std::uint64_t& value) {
    // Eighteen digits always fit in 64 bits, so the loop below cannot overflow. Signs, spaces and
    // a second slash fail the digit test.
    if (digits.empty() || digits.size() > 18 || !std::all_of(digits.begin(), digits.end(), is_digit)) return false;
    value = 0;
    for (char c : digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    return true;
  };
  if (slash == std::string_view::npos || !whole(text.substr(0, slash), parse.part) ||
      !whole(text.substr(slash + 1), parse.parts))
    parse.error = "must be K/N with whole numbers, part K of N (as 3/8), not " + quoted(text);
  else if (parse.parts == 0)
    parse.error = "a list has at least one part, not " + quoted(text);
  else if (parse.part == 0 || parse.part > parse.parts)
    parse.error = "the part must be from 1 to " + std::to_string(parse.parts) + ", not " + quoted(text);
  return parse;
}

// Whitespace alone separates items as well as a comma does, but two commas with no item between
// them are an error. On failure the seeds read so far remain in the result along with the error.
SeedListParse parse_seed_list(std::string_view text) {
  SeedListParse parse;
  size_t at = 0;
  std::string_view previous;  // the last item read, for messages about what follows it
  bool after_comma = true;    // an item is due: at the start, or after a comma
  bool at_start = true;
  while (true) {
    while (at < text.size() && is_space(text[at])) ++at;
    if (at < text.size() && text[at] == ',') {
      if (after_comma) {
        parse.error = at_start ? "empty item at the start of the seed list" : "empty item after " + quoted(previous);
        return parse;
      }
      after_comma = true;
      ++at;
      continue;
    }
    if (at == text.size()) break;
    size_t end = at;
    while (end < text.size() && text[end] != ',' && !is_space(text[end])) ++end;
    const std::string_view item = text.substr(at, end - at);
    const std::optional<SeedRange> range = read_item(item, parse.error);
    if (!range) return parse;
    parse.seeds.add(*range);
    previous = item;
    after_comma = false;
    at_start = false;
    at = end;
  }
  // Blank text is tested first because after_comma is still true from the start and would
  // otherwise give the message about a trailing comma.
  if (parse.seeds.empty())
    parse.error = "no seeds given";
  else if (after_comma)
    parse.error = "empty item at the end of the seed list";
  return parse;
}

SeedListParse parse_seed_list(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    // Once joined, a blank word would vanish into the separating spaces, so it has to be caught
    // here.
    if (word.find_first_not_of(" \t\n\r\v\f") == std::string::npos) {
      SeedListParse parse;
      parse.error = "empty item in the seed list";
      return parse;
    }
    text += (text.empty() ? "" : " ") + word;
  }
  return parse_seed_list(text);
}

// Looks only at the first two characters, telling -5 or -5-3 from an option such as -s; the rest
// of the word is left to the parser.
bool looks_like_negative_seed_list(std::string_view word) { return word.size() >= 2 && word[0] == '-' && is_digit(word[1]); }

}  // namespace zorv
