// Making maps: the map of a seed, its VXL bytes and its file.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "zorv/layout.hpp"
#include "zorv/map.hpp"

namespace zorv {

struct Options {
  // Paints the outlines of the two start regions (zorvgen's -d).
  bool start_regions = false;
  // Worker threads for the per-column loops: 0 (or less) chooses from the cores this
  // process may use and that other work leaves free; 1 runs on the calling
  // thread only; N uses at most N. The map is the same for every count.
  int threads = 0;

  // Settings for maps that differ more than seeds do. At their defaults the
  // map is the seed's usual one, byte for byte; check_options (zorv/settings.hpp)
  // tells whether values are in range, and generating refuses values that are not.

  // The finished map, outlines included, turned so that the fort stands here.
  FortSide fort_side = FortSide::east;
  // 0.25 to 4: heights away from the fort site scaled by this (below 1 flatter
  // land, above 1 higher hills whose peaks are kept below the top layers),
  // blending to 1 at the site's edge.
  double relief = 1;
  // 0 to 32 whole voxels: after the relief, heights away from the fort site
  // lowered by this (blending from 0 at the site's edge, as relief does) and
  // held at the bottom layer, water in the game; 0 is the usual map.
  int sea = 0;
  // 0 to 3: the vegetation's density scaled by this (at most 1); 0 is bare land.
  double trees = 1;
  // Leaves the fort out; its levelled site stays as a clearing.
  bool no_fort = false;
};

// The map of a seed. Throws std::bad_alloc when memory runs out and
// std::invalid_argument (with check_options' message) for settings out of range.
Map generate(std::int32_t seed, const Options& options = {});

// The same into a map that already exists, reusing its memory, as batches do.
// Never throws: running out of memory (fields, worker threads) is reported as
// std::errc::not_enough_memory, and the map's contents are then unspecified;
// settings out of range as std::errc::invalid_argument, with the map untouched.
// Safe to call from several threads at once, each with its own map.
std::error_code generate_into(Map& map, std::int32_t seed, const Options& options = {});

// The map's VXL file, byte for byte. Throws std::bad_alloc.
std::vector<std::uint8_t> encode_vxl(const Map& map);

// Writes the map's VXL file. A plain file at path is replaced only once the
// whole map is written (a temporary file beside it, then a rename), so a
// failure leaves it as it was. Reports the errno-style reason of a failure.
std::error_code write_vxl(const Map& map, const std::string& path);

}  // namespace zorv
