/*
 * Decodes each map named on the command line and prints a verdict for it, then its warnings if it
 * decoded. The parser fills a shared CheckOptions; run_check turns the --fort text into a side
 * once, before reading a map, and passes the files to check_file in order. Their results combine
 * into one exit status.
 */
#include <cstdio>
#include <memory>
#include <optional>

#include "text/printable_name.h"
#include "tool/tool.h"
#include "vxl/fort_side.h"
#include "vxl/vxl_check.h"
#include "zorv/settings.hpp"

namespace zorv {

namespace {

// HelpLayout shows the first line only in the command list and cuts it from this command's own
// help, which starts at the second line.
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
  std::string fort;  // empty: found from each map
};

// Prints the file's verdict and warnings on standard output, where scripts
// read them; false if the run should fail.
bool check_file(const std::string& path, bool strict, std::optional<FortSide> given_side) {
  VxlMap map;
  uint64_t file_bytes = 0;
  std::string message;
  const std::string name = printable_name(path);
  if (!load_map(path, map, file_bytes, message)) {
    std::printf("%s: %s\n", name.c_str(), message.c_str());
    return false;
  }
  std::printf("%s: ok\n", name.c_str());
  const std::optional<FortSide> found = find_fort_side(map);
  // The side given with --fort wins, then the side found in the map, then east: with --fort north
  // and a fort found west, north is checked.
  const FortSide side = given_side.value_or(found.value_or(FortSide::east));
  std::vector<std::string> warnings;
  // Counts like the other warnings, so under --strict it fails the map too.
  if (given_side && found && *found != *given_side) warnings.push_back(fort_side_disagreement(*found, *given_side));
  for (const std::string& warning : vxl_warning_texts(vxl_check(map, side))) warnings.push_back(warning);
  for (const std::string& warning : warnings) std::printf("%s: warning: %s\n", name.c_str(), warning.c_str());
  return !(strict && !warnings.empty());
}

int run_check(const CheckOptions& options) {
  std::optional<FortSide> given_side;
  if (!options.fort.empty()) {
    Options turned;
    if (const auto error = set_setting(turned, "fort", options.fort)) return report_usage_error("check", *error);
    given_side = turned.fort_side;
  }
  bool all_good = true;
  // check_file stands left of && so that it still runs once all_good is false; swapped, the maps
  // after a failure would get no verdict.
  for (const std::string& file : options.files) all_good = check_file(file, options.strict, given_side) && all_good;
  if (!standard_output_written()) return EXIT_BAD_FILE;
  return all_good ? 0 : EXIT_BAD_FILE;
}

}  // namespace

void add_check_command(CommandLine& commands) {
  // The lambda's copy of this pointer keeps the options alive after this function returns, since
  // the parser fills them later.
  auto options = std::make_shared<CheckOptions>();
  CLI::App& check = commands.add_command("check", DESCRIPTION, [options] { return run_check(*options); });
  check.footer(EXIT_STATUSES);
  check.add_flag("-s,--strict", options->strict, "warnings make the exit status 1 as well");
  check.add_option("--fort", options->fort,
                   "the side the map's fort was turned to (east, west, north or south): where the start "
                   "regions are looked for (default: the side where the map's fort stands, else east)")
      ->type_name("SIDE");
  add_map_operands(check, options->files, "the maps to check; - reads one from standard input");
}

}  // namespace zorv
