/*
 * Picks the command named by the first word, passes it the remaining words and returns its exit
 * status unchanged.
 */
#include <cstdio>

#include "tool/tool.h"

namespace {

const char* const USAGE =
    "Usage: zorvtool COMMAND [OPTIONS] FILE...\n"
    "Checks, describes and pictures VXL maps of 512 x 512 columns of 64 voxels,\nand makes, surveys and pictures the maps of many seeds at once.\n"
    "\n"
    "Commands:\n"
    "  check FILE...                      check that each file is a well-formed map\n"
    "  info FILE                          sizes, spans, colours and heights of a map\n"
    "  render FILE -o PICTURE.png         a top-down or isometric preview picture\n"
    "  generate SEEDS -o PATTERN          write the maps of many seeds at once\n"
    "  survey SEEDS                       numbers to choose seeds by, as CSV or JSON\n"
    "  sheet FILE... -o SHEET.png         a contact sheet of thumbnails (or --seeds SEEDS)\n"
    "\n"
    "'zorvtool COMMAND --help' describes a command.\n";

}  // namespace

int run_zorvtool(const Words& words) {
  // With no command the usage text is an error message, so it goes to standard error with
  // EXIT_USAGE; asked for by name, the same text goes to standard output with status 0.
  if (words.empty()) {
    std::fputs(USAGE, stderr);
    return EXIT_USAGE;
  }
  const std::string& command = words[0];
  // Empty when the command stands alone; each command deals with that itself.
  const Words rest(words.begin() + 1, words.end());
  // Only the first word is tested here, so in "check --help" the option is left to check_command.
  if (command == "-h" || command == "--help" || command == "help") {
    std::fputs(USAGE, stdout);
    return 0;
  }
  if (command == "check") return check_command(rest);
  if (command == "info") return info_command(rest);
  if (command == "render") return render_command(rest);
  if (command == "generate") return generate_command(rest);
  if (command == "survey") return survey_command(rest);
  if (command == "sheet") return sheet_command(rest);
  std::fprintf(stderr, "zorvtool: unknown command '%s'\nTry 'zorvtool --help'.\n", command.c_str());
  return EXIT_USAGE;
}
