// zorvtool: check, inspect and picture VXL maps. Each command takes the words
// after its name and returns the exit status: 0 fine, 1 a file is bad (or
// could not be read or written), 2 a usage error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vxl/vxl.h"

using Words = std::vector<std::string>;

constexpr int EXIT_BAD_FILE = 1;
constexpr int EXIT_USAGE = 2;

int run_zorvtool(const Words& words);
int check_command(const Words& words);
int info_command(const Words& words);
int render_command(const Words& words);
int export_command(const Words& words);
int import_command(const Words& words);

// The commands' work on arguments already read from the command line.
struct ExportArguments {
  std::string map;     // the VXL map to export
  std::string output;  // the file to write
  std::string format;  // vox, heightmap, colormap or txt; empty: from the output's extension
  bool surface = false;               // .vox: only voxels with an air neighbour
  std::optional<int32_t> seed;        // .txt: the seed the map was made from, when known
};
int run_export(const ExportArguments& arguments);

struct ImportArguments {
  std::string input;    // a heightmap PNG or a .vox world
  std::string colours;  // a colour map PNG for a heightmap, or empty
  std::string output;   // the VXL map to write
};
int run_import(const ImportArguments& arguments);

// Reads and decodes a 512 x 512 map. On failure returns false with a message
// such as "malformed: offset ..." or "cannot read: ...".
bool load_map(const std::string& path, VxlMap& map, uint64_t& file_bytes, std::string& message);

// Splits a command's words into options and operands. "--name=value" and
// "--name value" both give a value; "--" ends the options.
class OptionReader {
 public:
  OptionReader(const char* command, const Words& words) : command_(command), words_(words) {}
  // Moves to the next word; false when none are left.
  bool next();
  bool is_option() const { return !operand_; }
  const std::string& word() const { return word_; }
  bool is(const char* short_name, const char* long_name) const;
  // The value of the current option; on a missing value prints the error and returns false.
  bool value(std::string& out);
  // For an option that takes no value: on "--name=value" prints the error and returns false.
  bool no_value() const;
  // Prints "zorvtool COMMAND: message" and the help hint; returns EXIT_USAGE.
  int usage_error(const std::string& message) const;

 private:
  const char* command_;
  const Words& words_;
  size_t at_ = 0;
  bool options_ended_ = false;
  bool operand_ = false;
  std::string word_;
  std::string inline_value_;
  bool has_inline_value_ = false;
};
