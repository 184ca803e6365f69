// The program's entry point as a library function, so that tests can run it
// in-process; the zorvgen executable only hands its command line over.
#pragma once

#include <cstdint>
#include <string>

// Optional white space and sign, then decimal digits in 32-bit arithmetic that
// wraps around; the first other character ends the number. No digits give 0.
int32_t seed_from_text(const char* text);

// The calendar time in whole seconds, taken as a 32-bit value.
int32_t clock_seed();

// What one run is to do.
struct RunSettings {
  int32_t seed;
  std::string output_file_name;
  int draw_start_regions;
};

enum class CommandLine { run, usage, missing_value, out_of_memory };

// Reads the command line (rewriting argv as the option parser does) into
// settings, which start from default_seed, the default path and no debug
// painting. For missing_value, missing_letter receives the option's letter.
CommandLine read_command_line(int argc, char** argv, int32_t default_seed, RunSettings* settings,
                              char* missing_letter);

// One whole run with default_seed for a command line without -s; returns the
// exit status: 0 done or usage shown, 1 the map could not be written (or out of
// memory), 2 a bad command line.
int zorvgen_run(int argc, char** argv, int32_t default_seed);

// The clock is read here, once, before the command line is looked at.
int zorvgen_main(int argc, char** argv);
