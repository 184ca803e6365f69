#include "tool/settings_options.h"

#include "zorv/settings.hpp"

namespace zorv {

void add_setting_options(CLI::App& command, SettingTexts& texts) {
  command.add_option("--fort", texts.fort, "the side the fort stands on: east (the default), west, north or south")
      ->type_name("SIDE");
  command.add_option("--relief", texts.relief, "scale the relief outside the fort site, 0.25 to 4 (default: 1)")
      ->type_name("F");
  command.add_option("--trees", texts.trees, "scale the vegetation's density, 0 to 3 (default: 1)")->type_name("F");
  command.add_flag("--no-fort", texts.no_fort, "leave the fort out; its levelled site stays as a clearing");
}

std::optional<std::string> read_settings(const SettingTexts& texts, Options& options) {
  if (!texts.fort.empty())
    if (auto error = set_setting(options, "fort", texts.fort)) return error;
  if (!texts.relief.empty())
    if (auto error = set_setting(options, "relief", texts.relief)) return error;
  if (!texts.trees.empty())
    if (auto error = set_setting(options, "trees", texts.trees)) return error;
  if (texts.no_fort) options.no_fort = true;
  return std::nullopt;
}

}  // namespace zorv
