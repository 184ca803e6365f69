/*
 * Describes the columns of a seed's survey in one table and derives every output from it: CSV,
 * JSON lines, help, the atlas's columns and the lookup that conditions use. Each entry pairs a
 * name with the stage that computes it and a function that prints it from a row. That printed text
 * is the common form: CSV and JSON write it, and conditions compare against it. The table's order
 * is the order of the output.
 */
#include <cstdio>

#include "survey/survey.h"
#include "zorv/settings.hpp"

namespace zorv {

namespace {

using Kind = SurveyColumn::Kind;
// A column's stage must be no earlier than the one that fills its field in Surveyor::survey.
// Otherwise a condition would stop the run too soon and compare the default value.
constexpr SurveyStage GROUND = SurveyStage::ground, PLANTS = SurveyStage::plants, FORT = SurveyStage::fort,
                      SOLIDS = SurveyStage::solids, MAP_FILE = SurveyStage::file;

// Takes long long so that seeds, counts and bools all fit; a bool prints as 0 or 1, which is what
// the flag columns rely on.
std::string whole(long long value) { return std::to_string(value); }

// The number of digits is part of a column's meaning, since conditions compare the printed text:
// 0.25 with 4 digits gives 0.2500. Changing the digits can change which rows match.
std::string fraction(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

// Adding a column here adds it to the CSV, the JSON lines and the help alike.
const SurveyColumn COLUMNS[] = {
    {"seed", "the seed, as zorvgen -s takes it", Kind::NUMBER, GROUND, [](const SurveyRow& r) { return whole(r.seed); }},
    {"fort_side", "the side the fort stands on (--fort): east, west, north or south", Kind::TEXT, GROUND,
     [](const SurveyRow& r) { return setting_text(r.settings, "fort"); }},
    {"relief", "the relief setting (--relief), 1 by default", Kind::NUMBER, GROUND,
     [](const SurveyRow& r) { return setting_text(r.settings, "relief"); }},
    {"sea", "the sea setting (--sea), 0 by default", Kind::NUMBER, GROUND,
     [](const SurveyRow& r) { return setting_text(r.settings, "sea"); }},
    {"tree_density", "the vegetation density setting (--trees), 1 by default", Kind::NUMBER, GROUND,
     [](const SurveyRow& r) { return setting_text(r.settings, "trees"); }},
    {"no_fort", "1 if the fort was left out (--no-fort), 0 otherwise", Kind::FLAG, GROUND,
     [](const SurveyRow& r) { return whole(r.settings.no_fort); }},
    {"ground_max", "highest ground height (terrain only, no plants or fort), 0 = bottom layer", Kind::NUMBER, GROUND,
     [](const SurveyRow& r) { return whole(r.ground_max); }},
    {"ground_mean", "mean ground height over all columns", Kind::NUMBER, GROUND,
     [](const SurveyRow& r) { return fraction(r.ground_mean, 3); }},
    {"highest_solid", "height of the highest solid voxel (plants and fort included)", Kind::NUMBER, SOLIDS,
     [](const SurveyRow& r) { return whole(r.highest_solid); }},
    {"water_share", "share of columns whose ground is the bottom layer (water in the game)", Kind::NUMBER, GROUND,
     [](const SurveyRow& r) { return fraction(r.water_share, 4); }},
    {"mean_slope", "mean absolute ground height difference between x and y neighbours", Kind::NUMBER, GROUND,
     [](const SurveyRow& r) { return fraction(r.mean_slope, 4); }},
    {"trees", "trees planted", Kind::NUMBER, PLANTS, [](const SurveyRow& r) { return whole(r.run.plants.trees); }},
    {"large_bushes", "large bushes planted", Kind::NUMBER, PLANTS,
     [](const SurveyRow& r) { return whole(r.run.plants.large_bushes); }},
    {"small_bushes", "small bushes planted", Kind::NUMBER, PLANTS,
     [](const SurveyRow& r) { return whole(r.run.plants.small_bushes); }},
    {"narrow_hall", "1 if a hall wall was too short for the door it was due (0 otherwise)", Kind::FLAG, FORT,
     [](const SurveyRow& r) { return whole(r.run.narrow_doors > 0); }},
    {"terrain_draws", "random draws of the terrain stage", Kind::NUMBER, PLANTS,
     [](const SurveyRow& r) { return whole(static_cast<long long>(r.run.terrain_draws)); }},
    {"vegetation_draws", "random draws of the vegetation stage", Kind::NUMBER, PLANTS,
     [](const SurveyRow& r) { return whole(static_cast<long long>(r.run.vegetation_draws)); }},
    {"fort_draws", "random draws of the fort stage", Kind::NUMBER, FORT,
     [](const SurveyRow& r) { return whole(static_cast<long long>(r.run.fort_draws)); }},
    {"blue_ground_mean", "mean ground height in the blue start region", Kind::NUMBER, GROUND,
     [](const SurveyRow& r) { return fraction(r.regions[0].ground_mean, 3); }},
    {"blue_flat_share", "share of blue-region columns whose four neighbours have the same ground height",
     Kind::NUMBER, GROUND, [](const SurveyRow& r) { return fraction(r.regions[0].flat_share, 4); }},
    {"green_ground_mean", "mean ground height in the green start region", Kind::NUMBER, GROUND,
     [](const SurveyRow& r) { return fraction(r.regions[1].ground_mean, 3); }},
    {"green_flat_share", "the same for the green start region", Kind::NUMBER, GROUND,
     [](const SurveyRow& r) { return fraction(r.regions[1].flat_share, 4); }},
    {"sha256", "SHA-256 of the map's VXL file, as zorvgen writes it with the same options", Kind::TEXT, MAP_FILE,
     [](const SurveyRow& r) { return r.sha256; }},
};

}  // namespace

// Walks the same table as survey_values, so entry i here describes value i there.
std::vector<SurveyColumnInfo> survey_columns() {
  std::vector<SurveyColumnInfo> columns;
  for (const SurveyColumn& column : COLUMNS)
    columns.push_back({column.name, column.kind == Kind::FLAG   ? SurveyKind::flag
                                    : column.kind == Kind::TEXT ? SurveyKind::text
                                                                : SurveyKind::number});
  return columns;
}

// A row surveyed only part of the way still gives one value per column; the later ones print their
// defaults, such as 0 for highest_solid.
std::vector<std::string> survey_values(const SurveyRow& row) {
  std::vector<std::string> values;
  for (const SurveyColumn& column : COLUMNS) values.push_back(column.value(row));
  return values;
}

// The pointer leads into the static table, so it stays valid as long as the program runs and a
// parsed condition can keep it. The name must match exactly, case included.
const SurveyColumn* survey_column(const std::string& name) {
  for (const SurveyColumn& column : COLUMNS)
    if (name == column.name) return &column;
  return nullptr;
}

// Also goes into the message for an unknown column in a condition.
std::string survey_column_list() {
  std::string list;
  for (const SurveyColumn& column : COLUMNS) list.append(list.empty() ? "" : ", ").append(column.name);
  return list;
}

std::string survey_column_help() {
  std::string help;
  for (const SurveyColumn& column : COLUMNS) {
    // Room for the indent, the name padded to 18, the meaning and the line break; snprintf would
    // cut a longer line and lose the break.
    char line[200];
    std::snprintf(line, sizeof line, "  %-18s %s\n", column.name, column.meaning);
    help += line;
  }
  return help;
}

std::string survey_csv_header() {
  std::string header;
  // Names are never empty, so an empty header means that this is the first column and needs no
  // comma before it.
  for (const SurveyColumn& column : COLUMNS) header.append(header.empty() ? "" : ",").append(column.name);
  return header + "\n";
}

// The first column, the seed, always prints something, so line.empty() is true only before it.
// Values go in without quoting, so a new column must not print commas, quotes or line breaks.
std::string survey_csv_row(const SurveyRow& row) {
  std::string line;
  for (const SurveyColumn& column : COLUMNS) line.append(line.empty() ? "" : ",").append(column.value(row));
  return line + "\n";
}

std::string survey_json_row(const SurveyRow& row) {
  std::string line = "{";
  for (const SurveyColumn& column : COLUMNS) {
    // Longer than the opening brace means that a column has already been written.
    if (line.size() > 1) line += ", ";
    line.append(1, '"').append(column.name).append("\": ");
    const std::string value = column.value(row);
    // Number columns are written just as they print, so their text must be a valid JSON number,
    // for example 12.500. A flag is true only for exactly "1". In a row that stopped before the
    // file stage, sha256 becomes an empty string, not null.
    if (column.kind == Kind::TEXT)
      line.append(1, '"').append(value).append(1, '"');  // hex digits or a side's name: nothing to escape
    else if (column.kind == Kind::FLAG)
      line += value == "1" ? "true" : "false";
    else
      line += value;
  }
  return line + "}\n";
}

}  // namespace zorv
