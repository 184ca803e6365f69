// The numbers a map maker chooses a seed by, computed in memory from a run of
// the generator (no file is written), and their CSV and JSON forms.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "generator/run.h"
#include "zorv/generator.hpp"

namespace zorv {

struct RegionSurvey {
  double ground_mean = 0;  // mean ground_height over the region's columns
  double flat_share = 0;   // columns whose four neighbours have the same ground height
};

struct SurveyRow {
  std::int32_t seed = 0;
  Options settings;         // the map's settings (fort side, relief, sea, trees, no fort)
  int ground_max = 0;       // highest ground_height (terrain only: no plants, no fort)
  double ground_mean = 0;
  int highest_solid = 0;    // z of the highest solid voxel of the whole map, 0 = bottom
  double water_share = 0;   // columns whose ground is the bottom layer
  double mean_slope = 0;    // mean |difference| of ground_height to the x and y neighbours
  RunCounts run;            // plants, narrow hall doors, draws per stage
  RegionSurvey regions[2];  // as START_REGIONS: blue, green
  std::string sha256;       // of the map's VXL bytes
};

// One per job: the map and fields are reused from seed to seed. The
// constructor throws std::bad_alloc.
class Surveyor {
 public:
  Surveyor();
  // Runs the generator for seed on the calling thread alone (options.threads
  // is ignored). Reports running out of memory.
  std::error_code survey(std::int32_t seed, const Options& options, SurveyRow& row);

 private:
  Map map_;
  std::unique_ptr<TerrainFields> fields_;
};

// What a column holds: a number, a flag (0 or 1) or a text.
enum class SurveyKind { number, flag, text };
struct SurveyColumnInfo {
  const char* name;
  SurveyKind kind;
};
// The columns in their order, and a row's values as the CSV writes them.
std::vector<SurveyColumnInfo> survey_columns();
std::vector<std::string> survey_values(const SurveyRow& row);

// The columns, their order and what each means, for --help and the README.
std::string survey_column_help();
std::string survey_csv_header();
std::string survey_csv_row(const SurveyRow& row);
std::string survey_json_row(const SurveyRow& row);

}  // namespace zorv
