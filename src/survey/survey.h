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

// How much of a run a column needs, each stage with the ones before it: the
// ground alone, the plants, the fort (none of them draws the map), the map's
// solid voxels, the map's file.
enum class SurveyStage { ground, plants, fort, solids, file };

// One per job: the map and fields are reused from seed to seed. The
// constructor throws std::bad_alloc.
class Surveyor {
 public:
  Surveyor();
  // Runs the generator for seed on the calling thread alone (options.threads
  // is ignored), as far as `until` needs: the columns of that stage and the
  // ones before are the whole row's, the others stay as SurveyRow{} has
  // them. Reports running out of memory.
  std::error_code survey(std::int32_t seed, const Options& options, SurveyRow& row,
                         SurveyStage until = SurveyStage::file);
  // The map of the last survey that went as far as the file: the seed's
  // map as zorvgen makes it with those options.
  const Map& map() const { return map_; }

 private:
  Map map_;
  std::unique_ptr<TerrainFields> fields_;
};

// One column of the rows: its name, what it means, how JSON writes it, the
// stage that computes it and its text in a row.
struct SurveyColumn {
  enum class Kind { NUMBER, FLAG, TEXT };
  const char* name;
  const char* meaning;
  Kind kind;
  SurveyStage stage;
  std::string (*value)(const SurveyRow&);
};
// The column of that name, or nullptr.
const SurveyColumn* survey_column(const std::string& name);
// "seed, fort_side, ...": every column's name in the rows' order.
std::string survey_column_list();

// Lower-case hex. Throws std::bad_alloc.
std::string sha256_hex(const std::vector<std::uint8_t>& bytes);

// The same columns for the atlas's schema: a name and what its values are.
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
