#include "batch/map_files.h"

#include <sys/stat.h>

#include <memory>

#include "export/export.h"
#include "generator/run.h"
#include "text/printable_name.h"
#include "threads/worker_threads.h"
#include "vxl/vxl.h"
#include "zorv/settings.hpp"

namespace zorv {

namespace {
constexpr const char* SEED_FIELD = "{seed}";
}

std::string seed_file_name(const std::string& pattern, std::int32_t seed) {
  const std::string seed_text = std::to_string(seed);
  std::string name;
  size_t from = 0;
  // The 6 is the length of SEED_FIELD and must change with it. With seed 7, "a{seed}b{seed}"
  // becomes "a7b7".
  for (size_t at; (at = pattern.find(SEED_FIELD, from)) != std::string::npos; from = at + 6)
    name += pattern.substr(from, at - from) + seed_text;
  return name + pattern.substr(from);
}

bool names_each_seed(const std::string& pattern) { return pattern.find(SEED_FIELD) != std::string::npos; }

namespace {

// Only a plain file can hold what an earlier run wrote; a pipe or a device
// (a map written through) is not read, which could wait for ever or take
// another reader's bytes.
bool is_plain_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool holds_complete_map(const std::string& path) {
  if (!is_plain_file(path)) return false;
  std::vector<uint8_t> bytes;
  std::string error;
  bool too_large = false;
  if (!vxl_read_file(path, vxl_max_file_size(VXL_DEFAULT_SIZE, VXL_DEFAULT_SIZE), bytes, error, too_large))
    return false;
  VxlMap map;
  VxlFault fault;
  return vxl_decode(bytes.data(), bytes.size(), VXL_DEFAULT_SIZE, VXL_DEFAULT_SIZE, map, fault);
}

namespace {

// True if the file holds exactly these bytes (read up to one byte more).
bool holds_bytes(const std::string& path, const std::vector<uint8_t>& expected) {
  if (!is_plain_file(path)) return false;
  std::vector<uint8_t> bytes;
  std::string error;
  bool too_large = false;
  return vxl_read_file(path, expected.size() + 1, bytes, error, too_large) && bytes == expected;
}

}  // namespace

std::string server_txt_path(const std::string& map_path) {
  const size_t slash = map_path.rfind('/');
  const size_t dot = map_path.rfind('.');
  // A dot in a directory name or at the start of a file name is no extension: "v1.2/map" gives
  // "v1.2/map.txt".
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (has_extension ? map_path.substr(0, dot) : map_path) + ".txt";
}

namespace {

// A job's map and terrain fields, kept from seed to seed: each map then
// writes over warm memory instead of faulting in and zeroing fresh pages.
struct JobMemory {
  Map map;
  std::unique_ptr<TerrainFields> fields = make_terrain_fields();
};

// The seed's map, as generate_into makes it, in the job's own memory.
std::error_code generate_in(JobMemory& memory, std::int32_t seed, const Options& options) {
  if (check_options(options)) return std::make_error_code(std::errc::invalid_argument);
  try {
    Random random(static_cast<uint32_t>(seed));
    generate_map(memory.map, random, *memory.fields, options);
    return {};
  } catch (const std::bad_alloc&) {
    return std::make_error_code(std::errc::not_enough_memory);
  }
}

}  // namespace

SeedWorker map_file_worker(const MapFileSettings& settings) {
  auto memory = std::make_shared<JobMemory>();
  // The jobs are the parallelism: N jobs must not start N x all-cores
  // threads. A map runs on the job's own thread, and on those that jobs with
  // nothing left to do lend it (piece_threads).
  Options options = settings.options;
  options.threads = 1;
  return [memory, options, settings](std::uint64_t, std::int32_t seed) {
    SeedOutcome outcome;
    // The generator's and the encoder's threads keep to the job's share.
    const WorkerThreads share(piece_threads());
    if (!share) {
      outcome.error = std::make_error_code(std::errc::not_enough_memory).message();
      outcome.out_of_memory = true;
      return outcome;
    }
    const std::string target = seed_file_name(settings.pattern, seed);
    const std::string txt = server_txt_path(target);
    const std::vector<uint8_t> txt_bytes =
        settings.server_txt ? zorv::server_txt(map_name_from_path(txt), seed, settings.options, settings.txt_extensions)
                            : std::vector<uint8_t>{};
    // Skipped only when everything this run writes is there: a run that
    // failed on the .txt is completed by the next one.
    if (settings.skip_existing && holds_complete_map(target) && (!settings.server_txt || holds_bytes(txt, txt_bytes))) {
      outcome.skipped = true;
      return outcome;
    }
    if (const std::error_code error = generate_in(*memory, seed, options)) {
      outcome.error = error.message();
      outcome.out_of_memory = error == std::errc::not_enough_memory;
    } else if (const std::error_code error = write_vxl(memory->map, target)) {
      outcome.error = printable_name(target) + ": cannot write: " + error.message();
      outcome.out_of_memory = error == std::errc::not_enough_memory;
    } else if (settings.server_txt) {
      if (const std::error_code error = write_file_bytes(txt, txt_bytes))
        outcome.error = printable_name(txt) + ": cannot write: " + error.message();
    }
    return outcome;
  };
}

}  // namespace zorv
