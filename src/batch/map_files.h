// Writing the maps of a seed list to files named by a pattern.
#pragma once

#include <string>

#include "batch/batch.h"
#include "zorv/generator.hpp"

namespace zorv {

// The target of a seed: every "{seed}" in pattern replaced by the seed.
std::string seed_file_name(const std::string& pattern, std::int32_t seed);
bool names_each_seed(const std::string& pattern);

// True if path is a plain file (or a link to one) holding a whole, well-formed
// 512 x 512 map (decoded to check).
bool holds_complete_map(const std::string& path);

struct MapFileSettings {
  std::string pattern;
  // Whatever the maps are made with; threads is ignored (each job uses one).
  Options options;
  // Leaves a seed alone whose map is complete and, with server_txt, whose
  // .txt holds what this run would write.
  bool skip_existing = false;
  // Also writes the servers' metadata file beside each map (its name with the
  // extension .txt), naming the seed and the settings.
  bool server_txt = false;
  // The metadata file also carries the seed, the settings and the start
  // regions in its extensions, for server scripts.
  bool txt_extensions = false;
};

// Where the metadata file of the map at path goes: the same name with .txt.
std::string server_txt_path(const std::string& map_path);

// One job's worker: one map reused for every seed, written through write_vxl.
// Throws std::bad_alloc when the map cannot be had.
SeedWorker map_file_worker(const MapFileSettings& settings);

}  // namespace zorv
