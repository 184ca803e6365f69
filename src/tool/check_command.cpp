#include <cstdio>

#include "tool/tool.h"
#include "vxl/vxl_check.h"

namespace {

const char* const HELP =
    "Usage: zorvtool check [--strict] FILE...\n"
    "Decodes each map and prints \"ok\" or its first structural fault, then any\n"
    "warnings: columns whose bottom voxel is not solid, solid voxels not connected\n"
    "to the bottom layer (pieces that would float), a start region with no\n"
    "ground above the bottom layer, and (a portability warning) columns solid up\n"
    "to the top layer with an empty top colour list, which a common reader\n"
    "misreads.\n"
    "\n"
    "Options:\n"
    "  --strict    warnings make the exit status 1 as well\n"
    "  -h, --help  print this text\n"
    "\n"
    "Exit status: 0 if every file is well-formed, 1 if a file is malformed or\n"
    "cannot be read (or, with --strict, has warnings), 2 on a usage error.\n";

// Prints the file's verdict and warnings; false if the run should fail.
bool check_file(const std::string& path, bool strict) {
  VxlMap map;
  uint64_t file_bytes = 0;
  std::string message;
  if (!load_map(path, map, file_bytes, message)) {
    std::printf("%s: %s\n", path.c_str(), message.c_str());
    return false;
  }
  std::printf("%s: ok\n", path.c_str());
  const std::vector<std::string> warnings = vxl_warning_texts(vxl_check(map));
  for (const std::string& warning : warnings) std::printf("%s: warning: %s\n", path.c_str(), warning.c_str());
  return !(strict && !warnings.empty());
}

}  // namespace

int check_command(const Words& words) {
  OptionReader options("check", words);
  bool strict = false;
  Words files;
  while (options.next()) {
    if (!options.is_option()) {
      files.push_back(options.word());
    } else if (options.is("-h", "--help")) {
      std::fputs(HELP, stdout);
      return 0;
    } else if (options.is(nullptr, "--strict")) {
      if (!options.no_value()) return EXIT_USAGE;
      strict = true;
    } else {
      return options.usage_error("unknown option '" + options.word() + "'");
    }
  }
  if (files.empty()) return options.usage_error("no FILE given");
  bool all_good = true;
  for (const std::string& file : files) all_good = check_file(file, strict) && all_good;
  std::fflush(stdout);
  return all_good ? 0 : EXIT_BAD_FILE;
}
