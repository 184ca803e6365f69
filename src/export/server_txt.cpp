/*
 * Writes a map's details as Python source text: a few assignments, the start regions as comment
 * lines and, when asked for, one dict of generator settings. server_txt assembles the lines in
 * order and calls extensions_line for the dict, which takes each setting through setting_literal.
 * The name, the description and text settings pass through python_string, so quotes or line breaks
 * in them cannot end a literal early. Comment lines and dict both turn the start regions by the
 * same fort side, so their coordinates agree.
 */
#include <cstdio>

#include "export/export.h"
#include "text/utf8.h"
#include "zorv/layout.hpp"
#include "zorv/settings.hpp"

namespace zorv {

namespace {

enum class Literal { TEXT, NUMBER, WHOLE, FLAG };

// The two names can differ: the dict key no_fort, a plain Python word, reads the setting no-fort.
struct ExtensionKey {
  const char* key;      // in the extensions' dict
  const char* setting;  // the name setting_text knows it by
  Literal literal;
};

// The settings the extensions carry; a new setting is one more line.
const ExtensionKey SETTING_KEYS[] = {
    {"fort", "fort", Literal::TEXT},
    {"relief", "relief", Literal::NUMBER},
    {"sea", "sea", Literal::WHOLE},
    {"trees", "trees", Literal::NUMBER},
    {"no_fort", "no-fort", Literal::FLAG},
};

// The setting's text as a Python literal: numbers always as floats ("2.0").
std::string setting_literal(const Options& settings, const ExtensionKey& key);

// extensions = {'zorv': {'seed': 7, 'fort': 'north', ..., 'start_regions': {'blue': (x0, y0, x1, y1), ...}}}
std::string extensions_line(std::optional<int32_t> seed, const Options& settings) {
  // A missing seed is written as None, so the key is there in either case.
  std::string zorv = "'seed': " + (seed ? std::to_string(*seed) : std::string("None"));
  for (const ExtensionKey& key : SETTING_KEYS) zorv += ", '" + std::string(key.key) + "': " + setting_literal(settings, key);
  std::string regions;
  for (const StartRegion& start : START_REGIONS) {
    const Rect region = turn_rect(start.area, settings.fort_side);
    char entry[96];
    // An empty list so far means this is the first entry, which takes no comma. An entry must fit
    // in 95 characters, as snprintf cuts off the rest.
    std::snprintf(entry, sizeof entry, "%s'%s': (%d, %d, %d, %d)", regions.empty() ? "" : ", ", start.name, region.x0,
                  region.y0, region.x1, region.y1);
    regions += entry;
  }
  return "extensions = {'zorv': {" + zorv + ", 'start_regions': {" + regions + "}}}\n";
}

std::string setting_literal(const Options& settings, const ExtensionKey& key) {
  const std::string text = setting_text(settings, key.setting);
  switch (key.literal) {
    case Literal::TEXT:
      return python_string(text);
    case Literal::FLAG:
      // Any text but exactly "true" gives False.
      return text == "true" ? "True" : "False";
    case Literal::WHOLE:
      return text;
    case Literal::NUMBER:
      break;
  }
  // A point or an exponent already makes a Python float, so "0.5" and "1e-05" stay as they are
  // while "2" becomes "2.0".
  return text.find_first_of(".e") == std::string::npos ? text + ".0" : text;
}

}  // namespace

std::string python_string(const std::string& text) {
  std::string literal = "'";
  for (size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c >= 0x80) {
      const size_t length = utf8_sequence(text, at);
      literal += length ? text.substr(at, length) : "\\ufffd";
      at += length ? length : 1;
      continue;
    }
    ++at;
    if (c == '\\' || c == '\'') {
      literal += '\\';
      literal += char(c);
    } else if (c == '\n') {
      literal += "\\n";
    } else if (c == '\r') {
      literal += "\\r";
    } else if (c == '\t') {
      literal += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      // Four characters and the closing zero fit: byte 0x1b becomes \x1b.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      literal += escape;
    } else {
      literal += char(c);
    }
  }
  return literal + "'";
}

std::string map_name_from_path(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // A dot in first place is kept, so ".vxl" stays whole, while "maps/a.b.vxl" gives "a.b".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::vector<uint8_t> server_txt(const std::string& name, std::optional<int32_t> seed, const Options& settings,
                                bool extensions) {
  const std::string words = settings_arguments(settings);
  std::string description = "A map made by zorvgen";
  // Tests whether a seed is present, not its value, so seed 0 is named too.
  if (seed) description += " from seed " + std::to_string(*seed);
  if (!words.empty()) description += " with " + words;
  description += ".";
  // The coding line lets a reader of either Python generation take UTF-8 names.
  std::string text = "# -*- coding: utf-8 -*-\n";
  text += "name = " + python_string(name) + "\n";
  text += "version = '1.0'\n";
  text += "author = 'zorvgen'\n";
  text += "description = (" + python_string(description) + ")\n";
  text += "# Start regions, map columns x0..x1 by y0..y1 (inclusive):\n";
  for (const StartRegion& start : START_REGIONS) {
    const Rect region = turn_rect(start.area, settings.fort_side);
    char line[128];
    std::snprintf(line, sizeof line, "#   %s: x %d..%d, y %d..%d\n", start.name, region.x0, region.x1, region.y0,
                  region.y1);
    text += line;
  }
  if (extensions) text += extensions_line(seed, settings);
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace zorv
