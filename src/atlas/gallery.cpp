/*
 * Picks the best seeds of an atlas for a fixed list of categories and writes them out as one HTML
 * page. gallery_sections() queries the rows and makes a section for each combination of settings;
 * gallery_html() then turns the sections into headings and cards. The two meet through the order
 * of gallery_categories(), which gives the position of each list in a section's best. page_link()
 * and thumbnail_name() both build on page_settings(), so an address and an image name reflect the
 * same non-default settings.
 */
#include "atlas/gallery.h"

#include <cstdio>
#include <cstdlib>

#include "zorv/settings.hpp"

namespace zorv {

namespace {

// Works for element text and for quoted attributes. Each input character is handled once, so an
// ampersand that belongs to an inserted entity is not escaped again: "a<b & c" becomes "a&lt;b
// &amp; c".
std::string html_escaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// The settings as the page's address writes them, the defaults left out.
std::vector<std::pair<std::string, std::string>> page_settings(const Options& settings) {
  // A setting is left out when it equals that of a freshly made Options, so a changed default also
  // changes the links and the thumbnail names.
  const Options defaults;
  std::vector<std::pair<std::string, std::string>> query;
  if (settings.fort_side != defaults.fort_side) query.emplace_back("fort", setting_text(settings, "fort"));
  if (settings.relief != defaults.relief) query.emplace_back("relief", setting_text(settings, "relief"));
  if (settings.sea != defaults.sea) query.emplace_back("sea", setting_text(settings, "sea"));
  if (settings.trees != defaults.trees) query.emplace_back("trees", setting_text(settings, "trees"));
  if (settings.no_fort) query.emplace_back("no-fort", "1");
  return query;
}

// Unlike the links, the title names the defaults too, as in "Fort east, relief 1, sea 0, trees 1".
std::string section_title(const Options& settings) {
  std::string title = "Fort " + setting_text(settings, "fort");
  for (const char* name : {"relief", "sea", "trees"}) title.append(", ").append(name).append(" ").append(setting_text(settings, name));
  if (settings.no_fort) title += ", no fort";
  return title;
}

// A share is stored as a fraction, so 0.1234 is shown as "12.34 %"; other values are shown as the
// database gives them.
std::string shown_value(const std::string& value, bool share) {
  if (!share) return value;
  char text[32];
  std::snprintf(text, sizeof text, "%.2f %%", 100 * std::strtod(value.c_str(), nullptr));
  return text;
}

std::string card_html(const GalleryEntry& entry, const GalleryCategory& category, const Options& settings,
                      const std::string& page_url) {
  const std::string seed = std::to_string(entry.seed);
  // The link joins its parameters with "&", which has to be escaped inside the href attribute.
  return "      <li class=\"card\" data-seed=\"" + seed + "\"><a href=\"" +
         html_escaped(page_link(page_url, entry.seed, settings)) + "\"><img src=\"" +
         thumbnail_name(entry.seed, settings) + "\" alt=\"map of seed " + seed + "\" width=\"160\" height=\"160\">" +
         "<span class=\"seed\">" + seed + "</span><span class=\"value\">" + category.label + " " +
         html_escaped(shown_value(entry.value, category.share)) + "</span></a></li>\n";
}

// The class selectors here must match the class names that card_html() writes.
const char* const STYLE =
    "body{font-family:sans-serif;margin:2rem;background:#15181c;color:#e8e8e8}"
    "h1{font-size:1.6rem}h2{font-size:1.25rem;margin-top:2rem}h3{font-size:1.05rem;color:#bcd}"
    "ol{display:flex;flex-wrap:wrap;gap:.75rem;list-style:none;padding:0}"
    ".card a{display:flex;flex-direction:column;width:160px;color:inherit;text-decoration:none}"
    ".card img{border:1px solid #333;image-rendering:pixelated}.card a:hover img{outline:2px solid #8cf}"
    ".seed{font-weight:bold;font-variant-numeric:tabular-nums}.value{font-size:.8rem;color:#aab}";

}  // namespace

// The order and shown fields are pieces of SQL that gallery_sections() pastes into its query, so
// they must name columns of survey_rows. Each order ends in seed, which settles ties the same way
// on each run.
const std::vector<GalleryCategory>& gallery_categories() {
  static const std::vector<GalleryCategory> categories = {
      {"most-water", "Most water", "water_share DESC, seed", "water_share", "water", true},
      {"highest-ground", "Highest ground", "ground_max DESC, ground_mean DESC, seed", "ground_max", "highest ground",
       false},
      {"flattest-blue-start", "Flattest blue start", "blue_flat_share DESC, seed", "blue_flat_share", "flat", true},
      {"flattest-green-start", "Flattest green start", "green_flat_share DESC, seed", "green_flat_share", "flat", true},
      {"most-trees", "Most trees", "trees DESC, seed", "trees", "trees", false},
  };
  return categories;
}

// Sections are appended to the caller's list, and those finished before a failure stay in it. The
// outer query stays open while the queries for its current combination run.
bool gallery_sections(Atlas& atlas, int count, std::vector<GallerySection>& sections, std::string& error) {
  Database& db = atlas.database();
  Statement combinations = db.prepare(
      "SELECT DISTINCT fort_side, relief, sea, tree_density, no_fort FROM survey_rows "
      "ORDER BY fort_side, relief, sea, tree_density, no_fort");
  while (combinations.step()) {
    GallerySection section;
    // The numbers as stored: their text has only 15 digits, which may name another double.
    section.settings.relief = combinations.real(1);
    section.settings.sea = static_cast<int>(combinations.integer(2));
    section.settings.trees = combinations.real(3);
    section.settings.no_fort = combinations.integer(4) != 0;
    // Only the fort goes through its text form. The combination is then checked as a whole, since
    // a title, a link and a thumbnail name are built from it later.
    if (set_setting(section.settings, "fort", combinations.text(0)) || check_options(section.settings)) {
      error = "a row has settings this zorvtool does not know";
      return false;
    }
    for (const GalleryCategory& category : gallery_categories()) {
      // A parameter can stand for a value but not for a column or a sort order, so those two are
      // joined in as text and the rest is bound.
      Statement best = db.prepare(std::string("SELECT seed, ") + category.shown +
                                  " FROM survey_rows WHERE fort_side = ? AND relief = ? AND sea = ? AND "
                                  "tree_density = ? AND no_fort = ? ORDER BY " + category.order + " LIMIT ?");
      // The equality tests on relief and tree_density match because the very doubles read from the
      // outer row are bound again.
      best.bind(1, combinations.text(0));
      best.bind(2, section.settings.relief);
      best.bind(3, std::int64_t{section.settings.sea});
      best.bind(4, section.settings.trees);
      best.bind(5, combinations.integer(4));
      best.bind(6, std::int64_t{count});
      std::vector<GalleryEntry> entries;
      while (best.step()) entries.push_back({static_cast<std::int32_t>(best.integer(0)), best.text(1)});
      if (!best.error().empty()) {
        error = best.error();
        return false;
      }
      // One list is pushed per category, in the order of gallery_categories(), because
      // gallery_html() finds them by index.
      section.best.push_back(std::move(entries));
    }
    sections.push_back(std::move(section));
  }
  // step() also ends the loop when the query fails, so the error decides whether the sections are
  // complete.
  error = combinations.error();
  return error.empty();
}

// page_url must not bring a query of its own, since the "?" is added here. Seed 42 on "map.html"
// with a sea of 1, where that is not the default, gives "map.html?seed=42&sea=1".
std::string page_link(const std::string& page_url, std::int32_t seed, const Options& settings) {
  std::string link = page_url + "?seed=" + std::to_string(seed);
  for (const auto& [name, value] : page_settings(settings)) link += "&" + name + "=" + value;
  return link;
}

// The settings in the name keep one seed's maps apart when it appears in several sections:
// "thumbs/42.png" for the defaults, "thumbs/42-no-fort1.png" without the fort.
std::string thumbnail_name(std::int32_t seed, const Options& settings) {
  std::string name = "thumbs/" + std::to_string(seed);
  for (const auto& [setting, value] : page_settings(settings)) name += "-" + setting + value;
  return name + ".png";
}

std::string gallery_html(const std::string& atlas_name, const std::vector<GallerySection>& sections,
                         const std::string& page_url) {
  std::string html =
      "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>Seed atlas: " +
      html_escaped(atlas_name) + "</title>\n<style>" + STYLE + "</style>\n</head>\n<body>\n<h1>Seed atlas: " +
      html_escaped(atlas_name) + "</h1>\n<p>The best seeds of the atlas in each category; a map opens in the map "
      "maker.</p>\n";
  for (size_t s = 0; s < sections.size(); ++s) {
    const GallerySection& section = sections[s];
    // Element ids must be unique in a page, so with several sections they are numbered from 1, as
    // in "most-water-2"; data-category keeps the bare id.
    const std::string suffix = sections.size() > 1 ? "-" + std::to_string(s + 1) : "";
    html += "<section class=\"settings\">\n<h2>" + html_escaped(section_title(section.settings)) + "</h2>\n";
    for (size_t c = 0; c < gallery_categories().size(); ++c) {
      const GalleryCategory& category = gallery_categories()[c];
      html += "  <section class=\"category\" id=\"" + std::string(category.id) + suffix + "\" data-category=\"" + category.id +
              "\">\n  <h3>" + category.title + "</h3>\n    <ol>\n";
      // The index is not checked: each section must hold a list for each category, even if an
      // empty one.
      for (const GalleryEntry& entry : section.best[c]) html += card_html(entry, category, section.settings, page_url);
      html += "    </ol>\n  </section>\n";
    }
    html += "</section>\n";
  }
  return html + "</body>\n</html>\n";
}

}  // namespace zorv
