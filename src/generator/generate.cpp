/*
 * Makes one map from a seed and options, with two ways to report failure: generate_into returns an
 * error code, and generate wraps it to throw instead.
 */
#include <new>
#include <stdexcept>

#include "generator/run.h"
#include "map/vxl_encoder.h"
#include "threads/worker_threads.h"
#include "zorv/settings.hpp"

namespace zorv {

std::error_code generate_into(Map& map, std::int32_t seed, const Options& options) {
  try {
    if (check_options(options)) return std::make_error_code(std::errc::invalid_argument);
    const auto fields = make_terrain_fields();
    Random random(static_cast<uint32_t>(seed));
    const WorkerThreads threads(options.threads);
    if (!threads) return std::make_error_code(std::errc::not_enough_memory);
    generate_map(map, random, *fields, options);
    return {};
  } catch (const std::bad_alloc&) {
    return std::make_error_code(std::errc::not_enough_memory);
  }
}

Map generate(std::int32_t seed, const Options& options) {
  if (const std::optional<std::string> problem = check_options(options)) throw std::invalid_argument(*problem);
  Map map;
  // The options have already passed check_options, so the only error code left is
  // not_enough_memory.
  if (generate_into(map, seed, options)) throw std::bad_alloc();
  return map;
}

}  // namespace zorv
