/*
 * Makes the survey rows of map files and turns them into CSV, JSON lines and help text. A row
 * starts either as a decoded map, measured by surface_figures and hashed here, or as a failure
 * that carries only a name and a message. One table of columns drives the header, the rows, the
 * help and the lookup by name, so their order and names agree. The text of a row's column is
 * fetched through value_of, which blanks the numbers of a failed file.
 */
#include "survey/file_survey.h"

#include <cstdio>
#include <cstdlib>

#include "survey/survey.h"
#include "text/json_string.h"

namespace zorv {

namespace {

std::string fraction(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

// Text for CSV: quoted when it holds a comma, a quote or a line break.
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  // Quotes inside are doubled, so a,"b" is written as "a,""b""".
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// `text` decides only how JSON writes the value: as a string, or bare with null for an empty one.
struct FileColumn {
  const char* name;
  const char* meaning;
  bool text;
  std::string (*value)(const FileSurveyRow&);
};

// A failed file's numbers are left empty.
const FileColumn COLUMNS[] = {
    {"file", "the file, as named", true, [](const FileSurveyRow& r) { return r.file; }},
    {"surface_max", "height of the highest solid voxel (plants and fort included), 0 = bottom layer", false,
     [](const FileSurveyRow& r) { return std::to_string(r.surface_max); }},
    {"surface_mean", "mean height of the columns' topmost voxels", false,
     [](const FileSurveyRow& r) { return fraction(r.surface_mean, 3); }},
    {"water_share", "share of columns whose top is the bottom layer (as for seeds)", false,
     [](const FileSurveyRow& r) { return fraction(r.water_share, 4); }},
    {"surface_slope", "mean absolute top height difference between x and y neighbours", false,
     [](const FileSurveyRow& r) { return fraction(r.surface_slope, 4); }},
    {"blue_surface_mean", "mean top height in the blue start region (as zorvgen lays it out)", false,
     [](const FileSurveyRow& r) { return fraction(r.blue_surface_mean, 3); }},
    {"green_surface_mean", "the same for the green start region", false,
     [](const FileSurveyRow& r) { return fraction(r.green_surface_mean, 3); }},
    {"sha256", "SHA-256 of the file's bytes", true, [](const FileSurveyRow& r) { return r.sha256; }},
    {"error", "why the file gave no numbers; empty for a map", true, [](const FileSurveyRow& r) { return r.error; }},
};

std::string value_of(const FileColumn& column, const FileSurveyRow& row) {
  // These two are printed for a failed file as well; without them its line could not say which
  // file failed or why.
  const bool always = std::string(column.name) == "file" || std::string(column.name) == "error";
  return row.error.empty() || always ? column.value(row) : "";
}

}  // namespace

FileSurveyRow survey_map_file(const std::string& file, const VxlMap& map, const std::vector<uint8_t>& bytes) {
  FileSurveyRow row = surface_figures(map);
  // Set after surface_figures, which returns a whole new row. error stays empty, and that marks
  // the row as a success.
  row.file = file;
  row.sha256 = sha256_hex(bytes);
  return row;
}

// The numbers keep their zeros in the struct; value_of is what keeps those zeros from being
// printed as results. An empty `error` would make the row count as a success.
FileSurveyRow failed_file_row(const std::string& file, const std::string& error) {
  FileSurveyRow row;
  row.file = file;
  row.error = error;
  return row;
}

std::string file_survey_column_list() {
  std::string list;
  for (const FileColumn& column : COLUMNS) list.append(list.empty() ? "" : ", ").append(column.name);
  return list;
}

bool file_survey_has_column(const std::string& name) {
  for (const FileColumn& column : COLUMNS)
    if (name == column.name) return true;
  return false;
}

// An unknown name gives "" just as an empty value does; file_survey_has_column tells the two
// apart.
std::string file_survey_value(const FileSurveyRow& row, const std::string& name) {
  for (const FileColumn& column : COLUMNS)
    if (name == column.name) return value_of(column, row);
  return "";
}

std::string file_survey_column_help() {
  std::string help;
  for (const FileColumn& column : COLUMNS) {
    // snprintf cuts a longer line to fit, and its line break would go with the cut, so a meaning
    // has to leave room for the indent and the name padded to 18.
    char line[200];
    std::snprintf(line, sizeof line, "  %-18s %s\n", column.name, column.meaning);
    help += line;
  }
  return help;
}

std::string file_survey_csv_header() {
  std::string header;
  for (const FileColumn& column : COLUMNS) header.append(header.empty() ? "" : ",").append(column.name);
  return header + "\n";
}

std::string file_survey_csv_row(const FileSurveyRow& row) {
  std::string line;
  // A flag instead of line.empty(): with an empty file name the line would still be empty at the
  // second column, and a comma would be lost.
  bool first = true;
  for (const FileColumn& column : COLUMNS) {
    line.append(first ? "" : ",").append(csv_field(value_of(column, row)));
    first = false;
  }
  return line + "\n";
}

std::string file_survey_json_row(const FileSurveyRow& row) {
  std::string line = "{";
  for (const FileColumn& column : COLUMNS) {
    // Longer than the opening brace means that a column has already been written.
    if (line.size() > 1) line += ", ";
    const std::string value = value_of(column, row);
    line.append(json_string(column.name)).append(": ");
    if (column.text)
      line += json_string(value);
    else
      line += value.empty() ? "null" : value;
  }
  return line + "}\n";
}

}  // namespace zorv
