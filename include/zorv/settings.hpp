// The map settings as people write them: checking their ranges, reading them
// from texts (command lines, page addresses) and naming them again. Every tool
// uses these, so a value means the same and is refused with the same words
// everywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "zorv/generator.hpp"

namespace zorv {

// The ranges, inclusive at both ends.
inline constexpr double RELIEF_MIN = 0.25, RELIEF_MAX = 4;
inline constexpr double TREES_MIN = 0, TREES_MAX = 3;
inline constexpr int SEA_MIN = 0, SEA_MAX = 32;

// Nothing if every setting is in range; otherwise a message naming the first
// setting out of range and its range, such as "relief must be a number from
// 0.25 to 4, not 5". The thread count is not a setting and is not checked.
std::optional<std::string> check_options(const Options& options);

// Sets one setting from its text: name is "fort" (east, west, north or south),
// "relief" or "trees" (decimal numbers such as 2, 0.5 or 1e-1, read the same
// in every locale), "sea" (a whole number in decimal digits, such as 6) or
// "no-fort" ("true" or "false"). Nothing on success;
// otherwise the message, such as "trees must be a number from 0 to 3, not
// 'lots'", with options left as they were.
std::optional<std::string> set_setting(Options& options, std::string_view name, std::string_view text);

// The text of one setting as set_setting reads it back: "north" for fort,
// "2" or "0.30000000000000004" for relief and trees (the shortest text that
// gives the same double), "6" for sea, "true" or "false" for no-fort; "" for a name that is
// not a setting.
std::string setting_text(const Options& options, std::string_view name);

// The settings that differ from their defaults as command-line words, such as
// "--fort north --relief 2 --sea 6 --no-fort"; empty at the defaults. Numbers are
// written so that reading them back gives the same double.
std::string settings_arguments(const Options& options);

}  // namespace zorv
