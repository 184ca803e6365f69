// Whether the maps of a seed list can fit where they go, before any is made:
// a list can ask for billions of maps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "batch/map_files.h"
#include "zorv/seeds.hpp"

namespace zorv {

// What one map is counted as: the largest golden map (2546904 bytes) and a
// quarter more, for maps with settings that expose more voxels.
constexpr std::uint64_t BYTES_PER_MAP_AT_MOST = 2546904 + 2546904 / 4;

// The message refusing the list when the file system of the first target's
// folder has less room than the maps (and their .txt files) need, counted in
// whole blocks; nothing when they fit or the free space cannot be read. With
// skip_existing, targets already there are not counted (for lists of up to a
// million seeds; longer lists count every seed).
std::optional<std::string> space_shortfall(const SeedList& seeds, const MapFileSettings& settings);

// "13.7 PB", "2.5 MB": a size in decimal units for messages.
std::string size_text(std::uint64_t bytes);

}  // namespace zorv
