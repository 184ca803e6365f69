/*
 * Declares the map settings as options and turns their texts into generator options. Values stay
 * text while the command line is parsed; set_setting later interprets and range-checks them, so
 * its messages are the same for each command. One reader takes a single value per setting, the
 * other builds the cross product of comma-separated lists. Both walk the same table, whose order
 * fixes which setting varies slowest, and handle the valueless fort flag separately.
 */
#include "tool/settings_options.h"

#include <cstdint>

#include "zorv/settings.hpp"

namespace zorv {

namespace {

// The settings that take a value, in the order combinations vary (slowest first).
struct ValuedSetting {
  // Also printed after "--" in the list error, so it must match the option's name as well.
  const char* name;  // as set_setting knows it
  // A pointer to member, so the constant table can be applied to any SettingTexts as
  // texts.*setting.text.
  std::string SettingTexts::*text;
};
constexpr ValuedSetting VALUED_SETTINGS[] = {
    {"fort", &SettingTexts::fort},
    {"relief", &SettingTexts::relief},
    {"sea", &SettingTexts::sea},
    {"trees", &SettingTexts::trees}};

// The note is added to the help of the options that take a value; the flag has none to sweep.
void add_options(CLI::App& command, SettingTexts& texts, const std::string& list_note) {
  command
      .add_option("--fort", texts.fort,
                  "the side the fort stands on: east (the default), west, north or south" + list_note)
      ->type_name("SIDE");
  command
      .add_option("--relief", texts.relief,
                  "scale the relief outside the fort site, 0.25 to 4 (default: 1)" + list_note)
      ->type_name("F");
  command
      .add_option("--sea", texts.sea,
                  "lower the land outside the fort site by N voxels, 0 to 32 (default: 0)" + list_note)
      ->type_name("N");
  command.add_option("--trees", texts.trees, "scale the vegetation's density, 0 to 3 (default: 1)" + list_note)
      ->type_name("F");
  command.add_flag("--no-fort", texts.no_fort, "leave the fort out; its levelled site stays as a clearing");
}

// "0.5,1,2" -> {"0.5", "1", "2"}; empty items stay, for set_setting to refuse.
std::vector<std::string> split_values(const std::string& text) {
  std::vector<std::string> values;
  std::string::size_type start = 0;
  // Each round starts just past the last comma: "1,,2" has commas at 1 and 2 and gives "1", "" and
  // "2".
  for (std::string::size_type comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
    values.push_back(text.substr(start, comma - start));
  // The rest after the last comma is added even when empty, so the result has at least one item
  // and a sweep can never shrink to zero combinations.
  values.push_back(text.substr(start));
  return values;
}

// More would only exhaust memory: a sweep of this size already takes days.
constexpr std::uint64_t MOST_COMBINATIONS = 100000;

}  // namespace

const char* const SETTING_SWEEP_ORDER =
    "one row per seed and combination of values, seed by seed; for each seed the\n"
    "combinations run with --fort varying slowest and --trees fastest, each\n"
    "setting's values in the order written";

void add_setting_options(CLI::App& command, SettingTexts& texts) { add_options(command, texts, ""); }

void add_setting_sweep_options(CLI::App& command, SettingTexts& texts) {
  add_options(command, texts, "; a comma-separated list sweeps the values");
}

std::optional<std::string> read_settings(const SettingTexts& texts, Options& options) {
  for (const ValuedSetting& setting : VALUED_SETTINGS) {
    const std::string& text = texts.*setting.text;
    if (text.empty()) continue;
    // Tested before set_setting so that a list gets this explanation instead of a bad-value
    // message.
    if (text.find(',') != std::string::npos)
      return std::string("--") + setting.name + " takes one value here, not the list '" + text +
             "' (only 'zorvtool survey' sweeps a list of values)";
    if (auto error = set_setting(options, setting.name, text)) return error;
  }
  // Sets the flag but never clears it, so a value already in options stands.
  if (texts.no_fort) options.no_fort = true;
  return std::nullopt;
}

std::optional<std::string> read_setting_sweep(const SettingTexts& texts, const Options& base,
                                              std::vector<Options>& combinations) {
  // Starting from one copy of base makes the product below work, and leaves exactly that one when
  // no setting is given.
  combinations.assign(1, base);
  // Done before the loop, so that each later copy inherits it.
  if (texts.no_fort) combinations[0].no_fort = true;
  for (const ValuedSetting& setting : VALUED_SETTINGS) {
    const std::string& text = texts.*setting.text;
    if (text.empty()) continue;
    const std::vector<std::string> values = split_values(text);
    // Checked before anything is reserved: lists of 400 and 300 values would make 120000 and are
    // refused here.
    if (combinations.size() * values.size() > MOST_COMBINATIONS)
      return "the lists of values make more than " + std::to_string(MOST_COMBINATIONS) + " combinations";
    std::vector<Options> longer;
    longer.reserve(combinations.size() * values.size());
    // Existing combinations form the outer loop, so earlier settings vary more slowly. Fort
    // east,west with relief 1,2 gives east/1, east/2, west/1, west/2.
    for (const Options& combination : combinations)
      for (const std::string& value : values) {
        Options options = combination;
        // On failure combinations still holds the product of the earlier settings, so a caller
        // must not use it after an error.
        if (auto error = set_setting(options, setting.name, value)) return error;
        longer.push_back(options);
      }
    combinations = std::move(longer);
  }
  return std::nullopt;
}

}  // namespace zorv
