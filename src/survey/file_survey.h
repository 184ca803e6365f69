// The survey's numbers for a map file, any map: only its surface is known
// (plants and fort included), so its columns are their own, named for that.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vxl/vxl.h"

namespace zorv {

struct FileSurveyRow {
  std::string file;
  std::string error;        // why the file gave no numbers (the others are then empty)
  int surface_max = 0;      // highest solid voxel, 0 = bottom layer
  double surface_mean = 0;  // mean height of the columns' top voxels
  double water_share = 0;   // columns whose top is the bottom layer, as the survey counts water
  double surface_slope = 0; // mean |difference| of top heights to the x and y neighbours
  double blue_surface_mean = 0, green_surface_mean = 0;  // mean top height in each start region
  std::string sha256;       // of the file's bytes
};

// The row of a decoded map whose file held `bytes`. A column without any
// solid voxel counts as height 0, not as water.
FileSurveyRow survey_map_file(const std::string& file, const VxlMap& map, const std::vector<uint8_t>& bytes);
// The numbers of the map's surface alone (no file name, no SHA-256): what
// the page shows beside its previews as well.
FileSurveyRow surface_figures(const VxlMap& map);
// The row of a file that could not be read or decoded.
FileSurveyRow failed_file_row(const std::string& file, const std::string& error);

std::string file_survey_column_help();
// "file, surface_max, ...", whether a column of that name exists, and its text in a row.
std::string file_survey_column_list();
bool file_survey_has_column(const std::string& name);
std::string file_survey_value(const FileSurveyRow& row, const std::string& name);
std::string file_survey_csv_header();
std::string file_survey_csv_row(const FileSurveyRow& row);
std::string file_survey_json_row(const FileSurveyRow& row);

}  // namespace zorv
