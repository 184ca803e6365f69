// Seeds as people write them: one seed ("42", "+7", "3000000000") or a list
// ("1-100", "7,42,-5", "-10--1"). zorvtool reads every seed with these
// readers, and the page's reader follows the same rule (a shared table of
// texts tests both), so a seed means the same everywhere outside zorvgen,
// whose -s reads leniently ("12abc" is 12) as its README documents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// An inclusive run of seeds, first <= last.
struct SeedRange {
  std::int32_t first;
  std::int32_t last;
  std::uint64_t size() const { return static_cast<std::uint64_t>(std::int64_t{last} - first) + 1; }
};

// The seeds of a list in the order written; a range is not expanded, so
// "-2147483648-2147483647", every seed, costs no memory.
class SeedList {
 public:
  void add(SeedRange range);
  std::uint64_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The seed at position index (0 <= index < size()).
  std::int32_t at(std::uint64_t index) const;
  const std::vector<SeedRange>& ranges() const { return ranges_; }
  // The seeds at positions begin to end - 1, in order (end <= size()).
  SeedList slice(std::uint64_t begin, std::uint64_t end) const;

 private:
  std::vector<SeedRange> ranges_;
  std::vector<std::uint64_t> starts_;  // position of each range's first seed
  std::uint64_t size_ = 0;
};

// One seed: an optional '+' or '-' followed by decimal digits, nothing else
// (no spaces, no other text), from -2147483648 to 4294967295; values above
// 2147483647 wrap as zorvgen's -s wraps them (3000000000 is -1294967296).
struct SeedParse {
  std::int32_t seed = 0;
  std::string error;  // empty when the text is a seed
  bool ok() const { return error.empty(); }
};
SeedParse parse_seed(std::string_view text);

// A parse: the list, or (when error is not empty) a message naming the bad item.
struct SeedListParse {
  SeedList seeds;
  std::string error;
  bool ok() const { return error.empty(); }
};

// Items are separated by commas or white space (a comma may have spaces
// around it). An item is a seed (as parse_seed reads one) or a range
// FIRST-LAST of two seeds. A range runs over
// the wrapped values and must not run backwards. Never throws but bad_alloc.
SeedListParse parse_seed_list(std::string_view text);

// The same for several words (as a command line splits them), read as one
// text with a space between words.
SeedListParse parse_seed_list(const std::vector<std::string>& words);

// Part `part` (1 to parts) of a list cut into `parts` contiguous pieces whose
// sizes differ by at most one, the larger ones first: the parts, one after the
// other, are the list, whatever its size and however many parts.
SeedList seed_list_part(const SeedList& seeds, std::uint64_t part, std::uint64_t parts);

// "K/N" as a part of parts: K from 1 to N. Empty error when it reads.
struct ShardParse {
  std::uint64_t part = 1, parts = 1;
  std::string error;
  bool ok() const { return error.empty(); }
};
ShardParse parse_shard(std::string_view text);

// True for a command-line word such as "-5" or "-10--1" that must be read as
// a seed list rather than an option: '-' followed by a digit.
bool looks_like_negative_seed_list(std::string_view word);

}  // namespace zorv
