#include "batch/map_files.h"

#include <memory>

#include "export/export.h"
#include "vxl/vxl.h"

namespace zorv {

namespace {
constexpr const char* SEED_FIELD = "{seed}";
}

std::string seed_file_name(const std::string& pattern, std::int32_t seed) {
  const std::string seed_text = std::to_string(seed);
  std::string name;
  size_t from = 0;
  for (size_t at; (at = pattern.find(SEED_FIELD, from)) != std::string::npos; from = at + 6)
    name += pattern.substr(from, at - from) + seed_text;
  return name + pattern.substr(from);
}

bool names_each_seed(const std::string& pattern) { return pattern.find(SEED_FIELD) != std::string::npos; }

bool holds_complete_map(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string error;
  bool too_large = false;
  if (!vxl_read_file(path, vxl_max_file_size(VXL_DEFAULT_SIZE, VXL_DEFAULT_SIZE), bytes, error, too_large))
    return false;
  VxlMap map;
  VxlFault fault;
  return vxl_decode(bytes.data(), bytes.size(), VXL_DEFAULT_SIZE, VXL_DEFAULT_SIZE, map, fault);
}

std::string server_txt_path(const std::string& map_path) {
  const size_t slash = map_path.rfind('/');
  const size_t dot = map_path.rfind('.');
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (has_extension ? map_path.substr(0, dot) : map_path) + ".txt";
}

SeedWorker map_file_worker(const MapFileSettings& settings) {
  auto map = std::make_shared<Map>();
  Options options = settings.options;
  // The jobs are the parallelism: each map, its encoding included, runs on
  // its job's share of the CPUs (set as the job thread's count as well).
  return [map, options, settings](std::uint64_t, std::int32_t seed) mutable {
    SeedOutcome outcome;
    options.threads = job_thread_share();
    const std::string target = seed_file_name(settings.pattern, seed);
    if (settings.skip_existing && holds_complete_map(target)) {
      outcome.skipped = true;
      return outcome;
    }
    if (const std::error_code error = generate_into(*map, seed, options)) {
      outcome.error = error.message();
    } else if (const std::error_code error = write_vxl(*map, target)) {
      outcome.error = target + ": cannot write: " + error.message();
    } else if (settings.server_txt) {
      const std::string txt = server_txt_path(target);
      if (const std::error_code error =
              write_file_bytes(txt, zorv::server_txt(map_name_from_path(txt), seed, settings.options)))
        outcome.error = txt + ": cannot write: " + error.message();
    }
    return outcome;
  };
}

}  // namespace zorv
