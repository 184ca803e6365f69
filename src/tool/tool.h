// zorvtool: check, inspect and picture VXL maps. Each command takes the words
// after its name and returns the exit status: 0 fine, 1 a file is bad (or
// could not be read or written), 2 a usage error.
#pragma once

#include <cstdint>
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
int generate_command(const Words& words);
int survey_command(const Words& words);
int sheet_command(const Words& words);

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

// generate, survey and sheet: what their command lines share.
// A word that is a seed list rather than an option ("-5" and "-10--1" are seeds).
bool is_seed_word(const OptionReader& options);
// --jobs N: a whole number from 1 to 1024.
bool parse_job_count(const std::string& text, int& jobs);
// A whole number from low to high.
bool parse_count(const std::string& text, int low, int high, int& value);
// "Exit status" text of the commands that run a batch.
extern const char* const BATCH_EXIT_STATUSES;
// The exit status of a batch that was stopped by a signal: 128 + its number.
int interrupted_exit_status();
