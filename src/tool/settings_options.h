// The map settings on zorvtool's command lines: the same options, read the
// same way and refused with the same words, on every command that makes or
// describes a map.
#pragma once

#include <optional>
#include <string>

#include "tool/command_line.h"
#include "zorv/generator.hpp"

namespace zorv {

// The settings as given; empty texts leave the defaults.
struct SettingTexts {
  std::string fort;
  std::string relief;
  std::string trees;
  bool no_fort = false;
};

// --fort SIDE, --relief F, --trees F and --no-fort.
void add_setting_options(CLI::App& command, SettingTexts& texts);

// Sets what was given; on a bad value returns its message (naming the
// setting and its range) and the options are as far as they got.
std::optional<std::string> read_settings(const SettingTexts& texts, Options& options);

}  // namespace zorv
