// The map, stream and terrain fields the stage benchmarks run on, one set per
// benchmark program.
#pragma once

#include <string>

#include "generator/run.h"
#include "random/rng.h"
#include "terrain/terrain.h"
#include "zorv/map.hpp"

inline zorv::Map& bench_map() {
  static zorv::Map map;
  return map;
}

inline zorv::Random& bench_stream() {
  static zorv::Random stream;
  return stream;
}

inline zorv::TerrainFields& bench_fields() {
  static const auto fields = zorv::make_terrain_fields();
  return *fields;
}

inline void generate_bench_map(uint32_t seed) {
  bench_stream().rand_seed(seed);
  zorv::generate_map(bench_map(), bench_stream(), bench_fields(), zorv::Options{});
}

inline bool write_bench_map(const std::string& path) { return !zorv::write_vxl(bench_map(), path); }
