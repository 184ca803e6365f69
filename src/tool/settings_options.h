// The map settings on zorvtool's command lines: the same options, read the
// same way and refused with the same words, on every command that makes or
// describes a map.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tool/command_line.h"
#include "zorv/generator.hpp"

namespace zorv {

// The settings as given; empty texts leave the defaults.
struct SettingTexts {
  std::string fort;
  std::string relief;
  std::string sea;
  std::string trees;
  bool no_fort = false;
};

// --fort SIDE, --relief F, --sea N, --trees F and --no-fort, one value each.
void add_setting_options(CLI::App& command, SettingTexts& texts);

// Sets what was given; on a bad value (or a list of values) returns its
// message, naming the setting and its range, and the options are as far as
// they got.
std::optional<std::string> read_settings(const SettingTexts& texts, Options& options);

// The same options for a command that sweeps them (survey): --fort, --relief,
// --sea and --trees each take one value or a comma-separated list.
void add_setting_sweep_options(CLI::App& command, SettingTexts& texts);

// The order of the combinations, for --help and the README.
extern const char* const SETTING_SWEEP_ORDER;

// Every combination of the values given, each set on a copy of base, in
// SETTING_SWEEP_ORDER: fort varies slowest, trees fastest, each setting's
// values in the order written. One combination (base with what was given)
// when no list is given. On a bad value returns set_setting's message for it.
std::optional<std::string> read_setting_sweep(const SettingTexts& texts, const Options& base,
                                              std::vector<Options>& combinations);

}  // namespace zorv
