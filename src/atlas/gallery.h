// The atlas's gallery: a static site of the best seeds of a few categories,
// with thumbnails and a link to the map maker page for each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "atlas/atlas.h"
#include "zorv/generator.hpp"

namespace zorv {

struct GalleryCategory {
  const char* id;     // in file and element names
  const char* title;  // the heading
  const char* order;  // SQL ORDER BY of the best first
  const char* shown;  // the column whose value each card shows
  const char* label;  // what each card calls it
  bool share;         // a share of columns, shown as a percentage
};

// Most water, highest ground, flattest blue start, flattest green start, most trees.
const std::vector<GalleryCategory>& gallery_categories();

struct GalleryEntry {
  std::int32_t seed = 0;
  std::string value;  // the category's column, as stored
};

// One combination of settings of the atlas's rows, and the best seeds of
// each category among its rows.
struct GallerySection {
  Options settings;
  std::vector<std::vector<GalleryEntry>> best;  // per category, best first
};

// The sections of the atlas, one per combination of settings its rows have,
// with `count` seeds per category. False with the reason on a failed query.
bool gallery_sections(Atlas& atlas, int count, std::vector<GallerySection>& sections, std::string& error);

// The address of the map maker page for a seed: page_url, then the seed and
// the settings that differ from the defaults, as the page writes them.
std::string page_link(const std::string& page_url, std::int32_t seed, const Options& settings);

// The thumbnail's file name, relative to the site: thumbs/SEED-SETTINGS.png.
std::string thumbnail_name(std::int32_t seed, const Options& settings);

// The site's index.html.
std::string gallery_html(const std::string& atlas_name, const std::vector<GallerySection>& sections,
                         const std::string& page_url);

}  // namespace zorv
