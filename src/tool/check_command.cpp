#include <cstdio>
#include <memory>

#include "text/printable_name.h"
#include "tool/tool.h"
#include "vxl/vxl_check.h"
#include "zorv/settings.hpp"

namespace zorv {

namespace {

const char* const DESCRIPTION =
    "check that each map is well-formed\n"
    "Decodes each map and prints \"FILE: ok\" or its first structural fault, then\n"
    "any warnings: columns whose bottom voxel is not solid, solid voxels not\n"
    "connected to the bottom layer (pieces that would float), a start region\n"
    "with no ground above the bottom layer, and (a portability warning) columns\n"
    "solid up to the top layer with an empty top colour list, which a common\n"
    "reader misreads.";

const char* const EXIT_STATUSES =
    "Exit status: 0 if every map is well-formed, 1 if a map is malformed or\n"
    "cannot be read (or, with --strict, has warnings), 2 on a usage error.";

struct CheckOptions {
  std::vector<std::string> files;
  bool strict = false;
  std::string fort = "east";
};

// Prints the file's verdict and warnings on standard output, where scripts
// read them; false if the run should fail.
bool check_file(const std::string& path, bool strict, FortSide side) {
  VxlMap map;
  uint64_t file_bytes = 0;
  std::string message;
  const std::string name = printable_name(path);
  if (!load_map(path, map, file_bytes, message)) {
    std::printf("%s: %s\n", name.c_str(), message.c_str());
    return false;
  }
  std::printf("%s: ok\n", name.c_str());
  const std::vector<std::string> warnings = vxl_warning_texts(vxl_check(map, side));
  for (const std::string& warning : warnings) std::printf("%s: warning: %s\n", name.c_str(), warning.c_str());
  return !(strict && !warnings.empty());
}

int run_check(const CheckOptions& options) {
  Options turned;
  if (const auto error = set_setting(turned, "fort", options.fort)) return report_usage_error("check", *error);
  bool all_good = true;
  for (const std::string& file : options.files)
    all_good = check_file(file, options.strict, turned.fort_side) && all_good;
  if (!standard_output_written()) return EXIT_BAD_FILE;
  return all_good ? 0 : EXIT_BAD_FILE;
}

}  // namespace

void add_check_command(CommandLine& commands) {
  auto options = std::make_shared<CheckOptions>();
  CLI::App& check = commands.add_command("check", DESCRIPTION, [options] { return run_check(*options); });
  check.footer(EXIT_STATUSES);
  check.add_flag("-s,--strict", options->strict, "warnings make the exit status 1 as well");
  check.add_option("--fort", options->fort,
                   "the side the map's fort was turned to (east, the default, west, north or south): where "
                   "the start regions are looked for")
      ->type_name("SIDE");
  add_map_operands(check, options->files, "the maps to check; - reads one from standard input");
}

}  // namespace zorv
