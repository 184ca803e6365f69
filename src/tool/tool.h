// zorvtool: check, inspect and picture VXL maps. Each command is a file
// <name>_command.cpp whose add_<name>_command binds its options to a
// CommandLine and runs the command once they are parsed. Exit statuses: 0
// fine, 1 a file is bad (or could not be read or written), 2 a usage error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tool/command_line.h"
#include "vxl/vxl.h"
#include "zorv/generator.hpp"
#include "zorv/seeds.hpp"

namespace zorv {

constexpr int EXIT_BAD_FILE = 1;
constexpr int EXIT_USAGE = 2;

// The name that stands for standard input (a map) or standard output (a picture).
inline const std::string STANDARD_STREAM = "-";

// The export and import commands' work on arguments already read from the
// command line.
struct ExportArguments {
  std::string map;     // the VXL map to export
  std::string output;  // the file to write
  std::string format;  // vox, heightmap, colormap or txt; empty: from the output's extension
  bool surface = false;         // .vox: only voxels with an air neighbour
  std::optional<int32_t> seed;  // .txt: the seed the map was made from, when known
  Options settings;             // .txt: the settings it was made with
};
int run_export(const ExportArguments& arguments);

struct ImportArguments {
  std::string input;    // a heightmap PNG or a .vox world
  std::string colours;  // a colour map PNG for a heightmap, or empty
  std::string output;   // the VXL map to write
};
int run_import(const ImportArguments& arguments);

// generate, survey and sheet: what their command lines share.
// The seed words of a command that takes them from CommandLine::take_unplaced_words:
// any other word starting with '-' is an unknown option. On failure returns
// false with the message.
bool read_seed_words(const std::vector<std::string>& words, SeedList& seeds, std::string& error);
// --jobs N: 1 to 1024.
void add_jobs_option(CLI::App& command, int& jobs);
// CLI11 check of --view: top, height or iso.
CLI::Validator one_of_views();
// CLI11 checks: a whole number from low to high.
CLI::Validator whole_number_from(int low, int high);
extern const char* const BATCH_EXIT_STATUSES;
// The exit status of a batch stopped by Ctrl-C.
constexpr int EXIT_INTERRUPTED = 130;

// Adds every command of zorvtool, in the order the command list shows them.
void add_commands(CommandLine& commands);

// How a message on standard error names a file: "-" is the stream it stands
// for ("standard input", "standard output").
std::string display_name(const std::string& path, const char* stream);

// Prints "zorvtool: FILE: message" on standard error.
void report_file_error(const std::string& file, const std::string& message);

// Prints "zorvtool: message" and where the command's help is (the overview's
// for an empty command) on standard error; returns EXIT_USAGE.
int report_usage_error(const std::string& command, const std::string& message);

// The map operands of a command: "FILE", required; "-" is standard input.
void add_map_operand(CLI::App& command, std::string& file, const std::string& description);
void add_map_operands(CLI::App& command, std::vector<std::string>& files, const std::string& description);

// Reads and decodes a 512 x 512 map from a file, or from standard input for
// "-". On failure returns false with a message such as "malformed: offset ..."
// or "cannot read: Permission denied".
bool load_map(const std::string& path, VxlMap& map, uint64_t& file_bytes, std::string& message);
// The same, keeping the file's bytes.
bool load_map_bytes(const std::string& path, VxlMap& map, std::vector<uint8_t>& bytes, std::string& message);
// Whether a command's operand names a map file rather than seeds: "-", a
// name ending in .vxl (any case) or holding a '/'.
bool names_map_file(const std::string& word);

// Checks that standard output took everything printed on it; if not, reports
// it and returns false (a full disk or a closed pipe must not pass silently).
bool standard_output_written();

// Writes bytes to standard output; on failure reports it and returns false.
bool write_standard_output(const std::vector<uint8_t>& bytes);

}  // namespace zorv
