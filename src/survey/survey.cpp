/*
 * Runs the generator for a seed in memory and measures the result. Surveyor::survey picks the
 * shortest run that reaches the wanted stage, then fills the row in stage order and returns as
 * soon as that stage is done. The ground figures come from the terrain fields, the highest voxel
 * and the hash from the map. Both buffers belong to the Surveyor and are overwritten by later
 * runs, so one Surveyor can do only one survey at a time.
 */
#include "survey/survey.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "threads/worker_threads.h"
#include "zorv/layout.hpp"

namespace zorv {

namespace {

// Heights lie x by x, with y running fastest: the y neighbour is the next entry, the x neighbour
// MAP_SIZE_Y entries away.
int ground(const TerrainFields& fields, int x, int y) { return fields.ground_height[x * MAP_SIZE_Y + y]; }

// Each pair of x neighbours and of y neighbours counts once.
double mean_slope(const TerrainFields& fields) {
  std::uint64_t sum = 0, pairs = 0;
  for (int x = 0; x < MAP_SIZE_X; ++x)
    for (int y = 0; y < MAP_SIZE_Y; ++y) {
      if (x + 1 < MAP_SIZE_X) sum += std::abs(ground(fields, x + 1, y) - ground(fields, x, y)), ++pairs;
      if (y + 1 < MAP_SIZE_Y) sum += std::abs(ground(fields, x, y + 1) - ground(fields, x, y)), ++pairs;
    }
  return static_cast<double>(sum) / static_cast<double>(pairs);
}

// Neighbours outside the map do not count against flatness.
bool is_flat(const TerrainFields& fields, int x, int y) {
  const int here = ground(fields, x, y);
  const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
  for (int k = 0; k < 4; ++k) {
    const int nx = x + dx[k], ny = y + dy[k];
    if (nx < 0 || ny < 0 || nx >= MAP_SIZE_X || ny >= MAP_SIZE_Y) continue;
    if (ground(fields, nx, ny) != here) return false;
  }
  return true;
}

// The bounds are inclusive and nothing is clipped here, so the area must lie inside the map.
RegionSurvey survey_region(const TerrainFields& fields, const Rect& area) {
  std::uint64_t height_sum = 0, flat = 0;
  for (int x = area.x0; x <= area.x1; ++x)
    for (int y = area.y0; y <= area.y1; ++y) {
      height_sum += static_cast<std::uint64_t>(ground(fields, x, y));
      flat += is_flat(fields, x, y);
    }
  const double columns = static_cast<double>(area.width()) * area.height();
  return {height_sum / columns, flat / columns};
}

int highest_solid(const Map& map) {
  // One below the bottom layer, so any solid voxel raises it.
  int highest = -1;
  for (int x = 0; x < MAP_SIZE_X; ++x)
    for (int y = 0; y < MAP_SIZE_Y; ++y) highest = std::max(highest, map.top_solid(x, y));
  return highest;
}

void fill_ground_figures(const TerrainFields& fields, SurveyRow& row) {
  std::uint64_t sum = 0, water = 0;
  int highest = 0;
  for (int column = 0; column < MAP_COLUMNS; ++column) {
    const int g = fields.ground_height[column];
    sum += static_cast<std::uint64_t>(g);
    water += g == 0;
    highest = std::max(highest, g);
  }
  row.ground_max = highest;
  row.ground_mean = static_cast<double>(sum) / MAP_COLUMNS;
  row.water_share = static_cast<double>(water) / MAP_COLUMNS;
  row.mean_slope = mean_slope(fields);
  for (int region = 0; region < 2; ++region) row.regions[region] = survey_region(fields, START_REGIONS[region].area);
}

}  // namespace

std::string sha256_hex(const std::vector<std::uint8_t>& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // EVP_Digest returns 0 on failure. That is thrown as bad_alloc, which survey turns into its
  // error code.
  if (!EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr)) throw std::bad_alloc();
  std::string hex;
  // Two hex digits and the terminating null; the 32 bytes of SHA-256 give 64 characters.
  char pair[3];
  for (unsigned int i = 0; i < size; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

Surveyor::Surveyor() : fields_(make_terrain_fields()) {}

std::error_code Surveyor::survey(std::int32_t seed, const Options& options, SurveyRow& row, SurveyStage until) {
  try {
    // Clears what an earlier seed left in the caller's row, so columns beyond `until` hold their
    // defaults.
    row = SurveyRow{};
    row.seed = seed;
    row.settings = options;
    // The cast wraps a negative seed: -1 becomes 4294967295.
    Random random(static_cast<std::uint32_t>(seed));
    const WorkerThreads threads(1);
    if (!threads) return std::make_error_code(std::errc::not_enough_memory);
    // The cheapest case: map_ is not touched, and row.run keeps its zeros.
    if (until == SurveyStage::ground) {
      shape_ground(*fields_, random, options.relief, options.sea);
      fill_ground_figures(*fields_, row);
      return {};
    }
    // Ground has already returned above, so the last branch stands for the file stage alone.
    const RunUntil run_until = until == SurveyStage::plants   ? RunUntil::vegetation
                               : until == SurveyStage::fort   ? RunUntil::fort
                               : until == SurveyStage::solids ? RunUntil::solids
                                                              : RunUntil::whole;
    generate_map(map_, random, *fields_, options, &row.run, run_until);
    fill_ground_figures(*fields_, row);
    // These runs do not draw the map, so map_ must not be read for them.
    if (until == SurveyStage::plants || until == SurveyStage::fort) return {};
    row.highest_solid = highest_solid(map_);
    if (until == SurveyStage::solids) return {};
    row.sha256 = sha256_hex(encode_vxl(map_));
    return {};
  } catch (const std::bad_alloc&) {
    // The row may be partly filled at this point; callers should use it only when no error is
    // returned.
    return std::make_error_code(std::errc::not_enough_memory);
  }
}

}  // namespace zorv
