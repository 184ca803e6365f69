// Describing a column of the map as runs of equal voxels, so a test can state
// what a column holds from z = 0 up to z = 63 in a few lines.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "map/map.h"
#include "support/test_support.h"
#include "support/test_support.h"

using zorv::MAP_HEIGHT;

// Voxels z0..z1 all hold colour; colour 0 stands for air.
struct VoxelRun {
  int z0;
  int z1;
  uint32_t colour;
  bool operator==(const VoxelRun&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const VoxelRun& run) {
  return out << "{" << run.z0 << ".." << run.z1 << " 0x" << std::hex << run.colour << std::dec
             << "}";
}

// A solid voxel reads as its colour, an air voxel as 0 whatever its colour
// cell holds: only the colours of solid voxels reach the file.
inline std::vector<VoxelRun> column_runs(int x, int y) {
  std::vector<VoxelRun> runs;
  for (int z = 0; z < MAP_HEIGHT; ++z) {
    const uint32_t seen = test_map().solid(x, y, z) ? test_map().colour(x, y, z) : 0u;
    if (!runs.empty() && runs.back().colour == seen)
      runs.back().z1 = z;
    else
      runs.push_back({z, z, seen});
  }
  return runs;
}

inline bool is_solid(int x, int y, int z) { return test_map().solid(x, y, z) != 0; }
inline uint32_t colour_at(int x, int y, int z) { return test_map().colour(x, y, z); }
