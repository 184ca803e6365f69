// zorvtool: check, inspect and picture VXL maps. Each command is a file
// <name>_command.cpp whose add_<name>_command binds its options to a
// CommandLine and runs the command once they are parsed. Exit statuses: 0
// fine, 1 a file is bad (or could not be read or written), 2 a usage error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/json_string.h"
#include "tool/command_line.h"
#include "vxl/vxl.h"
#include "zorv/generator.hpp"
#include "zorv/seeds.hpp"

namespace zorv {

struct Picture;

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
  bool occlusion = false;       // .glb: corner occlusion baked into the colours
  std::optional<int32_t> seed;  // .txt: the seed the map was made from, when known
  Options settings;             // .txt: the settings it was made with
  bool fort_given = false;      // --fort was given; else the fort's side is found from the map
  bool extensions = false;      // .txt: the seed, settings and start regions for scripts too
};
int run_export(const ExportArguments& arguments);

struct ImportArguments {
  std::string input;    // a heightmap PNG or a .vox world
  std::string colours;  // a colour map PNG for a heightmap, or empty
  std::string output;   // the VXL map to write
  bool fill = false;     // .vox: fill every column down to the bottom
  bool no_fill = false;  // .vox: never, not even for a surface-only world
};
int run_import(const ImportArguments& arguments);

// generate, survey and sheet: what their command lines share.
// The seed words of a command that takes them from CommandLine::take_unplaced_words:
// any other word starting with '-' is an unknown option. On failure returns
// false with the message.
bool read_seed_words(const std::vector<std::string>& words, SeedList& seeds, std::string& error);
// --jobs N: 1 to 1024.
void add_jobs_option(CLI::App& command, int& jobs);
// --shard K/N: the K-th of N contiguous parts of the seed list, for N tasks
// that together cover it once. take_shard keeps that part of seeds (all of
// them when shard is empty); false with the message for a bad shard.
void add_shard_option(CLI::App& command, std::string& shard);
bool take_shard(const std::string& shard, SeedList& seeds, std::string& error);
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

// The warning for a map whose fort stands elsewhere than --fort says.
std::string fort_side_disagreement(FortSide found, FortSide given);

// Prints "zorvtool: FILE: message" on standard error.
void report_file_error(const std::string& file, const std::string& message);

// Prints "zorvtool: message" and where the command's help is (the overview's
// for an empty command) on standard error; returns EXIT_USAGE.
int report_usage_error(const std::string& command, const std::string& message);

// The map operands of a command: "FILE", required; "-" is standard input.
void add_map_operand(CLI::App& command, std::string& file, const std::string& description);
void add_map_operands(CLI::App& command, std::vector<std::string>& files, const std::string& description);

// Reads and decodes a 512 x 512 map from a file, or from standard input for
// "-". On failure returns false with a message such as "malformed: offset ...",
// "cannot read: Permission denied" or, for a file that is plainly of another
// kind, "this is a PNG image, not a VXL map (...)".
bool load_map(const std::string& path, VxlMap& map, uint64_t& file_bytes, std::string& message);
// The same, keeping the file's bytes.
bool load_map_bytes(const std::string& path, VxlMap& map, std::vector<uint8_t>& bytes, std::string& message);
// Whether a command's operand names a map file rather than seeds: "-", a
// name ending in .vxl (any case) or holding a '/'.
bool names_map_file(const std::string& word);

// A reader of standard output that went away (head, a closed pager) is no
// error: the program stops at once, quietly, with the status a shell shows for
// a program that SIGPIPE killed.
constexpr int EXIT_READER_GONE = 128 + 13;
[[noreturn]] void stop_for_gone_reader();

// Checks that standard output took everything printed on it; if not, reports
// it and returns false (a full disk must not pass silently). Stops as
// stop_for_gone_reader does when its reader has gone.
bool standard_output_written();

// Writes bytes to standard output; on failure reports it and returns false.
// Stops as stop_for_gone_reader does when its reader has gone.
bool write_standard_output(const std::vector<uint8_t>& bytes);

// ---- a command's one output (outputs.cpp): a file, or standard output for "-"

// A path's extension after its last dot, in lower case; "" when it has none.
std::string extension_of(const std::string& path);
// Why binary output cannot go to path: "-" while standard output is a
// terminal. "" when it can.
std::string standard_output_problem(const std::string& path, bool binary);
// Why a PNG cannot be written under this name: anything but "-" or *.png,
// unless --format was given. "" when it can.
std::string picture_name_problem(const std::string& path, bool format_given);
// Why a map cannot be written under this name: a map keeps any name (a
// pattern too) except one ending in another format's extension (.png, .jpg,
// .vox, .glb, .txt).
std::string map_name_problem(const std::string& path);
// Why an output cannot go to path: it is one of the inputs (the same file by
// another name too, or the file standard input reads for "-"), which the
// output would replace. "" when it is not, or is no regular file.
std::string output_replaces_input_problem(const std::string& path, const std::vector<std::string>& inputs);
// Writes bytes to the file at path in one safe step, or to standard output for
// "-"; on failure reports it and returns false.
bool write_output(const std::string& path, const std::vector<uint8_t>& bytes);
// The check of a picture's --format: png is the only one.
CLI::Validator png_format_only();
// The same for a picture, as PNG.
bool write_picture_output(const Picture& picture, const std::string& path);

}  // namespace zorv
