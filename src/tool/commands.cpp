/*
 * Registers the tool's commands on one CommandLine. add_commands passes the same object to each
 * adder, which attaches its command, options and callback to it. This has to happen before
 * CommandLine::run, which parses the words against the commands registered by then and calls the
 * callback of the one that was named.
 */
#include "tool/tool.h"

namespace zorv {

// A new command: a file <name>_command.cpp defining add_<name>_command, listed
// in src/CMakeLists.txt, declared and called here.
void add_check_command(CommandLine& commands);
void add_info_command(CommandLine& commands);
void add_render_command(CommandLine& commands);
void add_export_command(CommandLine& commands);
void add_import_command(CommandLine& commands);
void add_generate_command(CommandLine& commands);
void add_survey_command(CommandLine& commands);
void add_sheet_command(CommandLine& commands);
void add_diff_command(CommandLine& commands);
void add_atlas_command(CommandLine& commands);
void add_find_command(CommandLine& commands);

void add_commands(CommandLine& commands) {
  add_check_command(commands);
  add_info_command(commands);
  add_render_command(commands);
  add_export_command(commands);
  add_import_command(commands);
  add_generate_command(commands);
  add_survey_command(commands);
  add_sheet_command(commands);
  add_diff_command(commands);
  add_atlas_command(commands);
  add_find_command(commands);
}

}  // namespace zorv
