/*
 * Compares two maps and reports the difference as text or as one JSON object, with an optional
 * picture. run_diff checks the arguments first, then loads both maps, compares them, writes the
 * picture and last prints the report. Both printers read the same MapDiff, whose box is absent
 * when there is no change to enclose. The exit status separates a difference from a failure, so
 * scripts can tell them apart.
 */
#include <cstdio>
#include <memory>

#include "diff/map_diff.h"
#include "text/printable_name.h"
#include "tool/tool.h"

namespace zorv {

namespace {

const char* const DESCRIPTION =
    "what changed between two maps\n"
    "Compares two maps voxel by voxel: which voxels were made solid or air, and\n"
    "which exposed voxels (solid with an air neighbour) changed colour. Maps that\n"
    "differ only in how their files lay out spans, or in colours kept for hidden\n"
    "voxels, are the same. Prints the counts, the box the change fits in (z counts\n"
    "up from the bottom layer) and the first differing column in file order.";

const char* const EXIT_STATUSES =
    "Exit status: 0 if the maps are the same, 1 if they differ, 2 on trouble (a\n"
    "usage error, a map that is malformed or cannot be read, a picture that\n"
    "cannot be written), as cmp and diff do.";

// Status 1 is taken by the answer \"differ\", so failures that give EXIT_BAD_FILE in other
// commands, such as an unreadable map, must return EXIT_TROUBLE here.
constexpr int EXIT_DIFFERENT = 1;
constexpr int EXIT_TROUBLE = 2;

struct DiffOptions {
  std::vector<std::string> files;
  bool json = false;
  std::string picture;
};

// uint64_t is unsigned long on some platforms, while %llu needs exactly unsigned long long in a
// variadic call.
unsigned long long count(uint64_t value) { return static_cast<unsigned long long>(value); }

void print_text(FILE* out, const DiffOptions& options, const MapDiff& diff) {
  std::fprintf(out, "%s and %s: %s\n", printable_name(options.files[0]).c_str(), printable_name(options.files[1]).c_str(),
               diff.same() ? "the same map" : "the maps differ");
  std::fprintf(out, "differing columns: %llu\n", count(diff.differing_columns));
  std::fprintf(out, "voxels made solid: %llu\n", count(diff.made_solid));
  std::fprintf(out, "voxels made air: %llu\n", count(diff.made_air));
  std::fprintf(out, "recoloured exposed voxels: %llu\n", count(diff.recoloured));
  // Without a box there is no first differing column either, so the text report ends after the
  // counts.
  if (!diff.box) return;
  const ChangeBox& box = *diff.box;
  std::fprintf(out, "changed box: x %d..%d, y %d..%d, z %d..%d\n", box.x_min, box.x_max, box.y_min, box.y_max,
               box.z_min, box.z_max);
  std::fprintf(out, "first differing column: %d, %d\n", diff.first_x, diff.first_y);
}

void print_json(FILE* out, const DiffOptions& options, const MapDiff& diff) {
  // This leaves the object open after a comma; one of the two branches below must add the box and
  // first_column members and the closing brace.
  std::fprintf(out, "{\"files\": [%s, %s], \"same\": %s, \"differing_columns\": %llu, \"made_solid\": %llu, "
              "\"made_air\": %llu, \"recoloured\": %llu, ",
               json_string(options.files[0]).c_str(), json_string(options.files[1]).c_str(),
               diff.same() ? "true" : "false", count(diff.differing_columns), count(diff.made_solid),
               count(diff.made_air), count(diff.recoloured));
  if (!diff.box) {
    // Both keys stay present as null, so a reader finds the same members whether or not the maps
    // differ.
    std::fputs("\"box\": null, \"first_column\": null}\n", out);
    return;
  }
  const ChangeBox& box = *diff.box;
  std::fprintf(out, "\"box\": {\"x\": [%d, %d], \"y\": [%d, %d], \"z\": [%d, %d]}, \"first_column\": [%d, %d]}\n",
               box.x_min, box.x_max, box.y_min, box.y_max, box.z_min, box.z_max, diff.first_x, diff.first_y);
}

bool load_or_report(const std::string& path, VxlMap& map) {
  uint64_t file_bytes = 0;
  std::string message;
  if (load_map(path, map, file_bytes, message)) return true;
  report_file_error(display_name(path, "standard input"), message);
  return false;
}

int run_diff(const DiffOptions& options) {
  // Must come first: the code below and both printers index files[0] and files[1] without
  // checking.
  if (options.files.size() != 2)
    return report_usage_error("diff", "diff compares two maps, not " + std::to_string(options.files.size()));
  // The picture's path is checked before a map is loaded, so a path that would replace one of the
  // inputs is refused while nothing has been written.
  if (!options.picture.empty()) {
    std::string problem = standard_output_problem(options.picture, true);
    if (problem.empty()) problem = output_replaces_input_problem(options.picture, options.files);
    if (!problem.empty()) return report_usage_error("diff", problem);
  }
  VxlMap before, after;
  // The || stops at the first failure: if the old map cannot be loaded, the new one is not read
  // and only one error is reported.
  if (!load_or_report(options.files[0], before) || !load_or_report(options.files[1], after)) return EXIT_TROUBLE;
  const MapDiff diff = diff_maps(before, after);
  // Written before the report, so a picture that fails ends the run with status 2 and no report.
  // It is drawn over the second map, which is why only `after` is passed.
  if (!options.picture.empty() && !write_picture_output(render_diff_picture(after, diff), options.picture))
    return EXIT_TROUBLE;
  // Standard output holds nothing but the picture when it is the picture.
  FILE* const report = options.picture == STANDARD_STREAM ? stderr : stdout;
  if (options.json)
    print_json(report, options, diff);
  else
    print_text(report, options, diff);
  // Checked before the verdict is returned: a report that was cut short must not pass for 0 or 1.
  if (!standard_output_written()) return EXIT_TROUBLE;
  return diff.same() ? 0 : EXIT_DIFFERENT;
}

}  // namespace

void add_diff_command(CommandLine& commands) {
  // Shared with the lambda, because the parser fills the options and run_diff reads them after
  // this function has returned.
  auto options = std::make_shared<DiffOptions>();
  CLI::App& diff = commands.add_command("diff", DESCRIPTION, [options] { return run_diff(*options); });
  diff.footer(EXIT_STATUSES);
  diff.add_flag("-j,--json", options->json, "print the same as one JSON object");
  diff.add_option("-p,--picture", options->picture,
                  "also draw a top view of the second map, faded, with the changed columns in colour: green "
                  "made solid, red made air, magenta both, yellow recoloured; - is standard output")
      ->type_name("DIFF.png");
  add_map_operands(diff, options->files, "the two maps, first the old one; - reads one from standard input");
}

}  // namespace zorv
