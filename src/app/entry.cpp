#include "app/entry.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include <system_error>

#include "app/command_line_warnings.h"
#include "app/options.h"
#include "app/standard_output.h"
#include "interrupt/interrupts.h"
#include "text/printable_name.h"
#include "threads/executable_threads.h"
#include "threads/thread_count.h"
#include "zorv/generator.hpp"

namespace {

constexpr char DEFAULT_OUTPUT_FILE_NAME[] = "/program files/brickvale/vxl/zorvmap.vxl";

constexpr char USAGE_FORMAT[] =
    "Usage: %s {options}\n"
    "Options:\n"
    "   -s {seed}      Random seed; always generates the same map for a seed\n"
    "   -o {filename}  Filename to write to\n"
    "   -d             Debug; draws green & blue start regions\n"
    "\n"
    "If no seed is specified, a random one is generated.\n"
    "If no filename is written, writes to 'c:/program files/brickvale/vxl/zorvmap.vxl\n";

const char* program_name(int argc, char** argv) {
  if (argc < 1 || argv[0] == nullptr || argv[0][0] == '\0') return "zorvgen";
  return argv[0];
}

void print_usage(FILE* stream, const char* name) { std::fprintf(stream, USAGE_FORMAT, name); }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

int32_t seed_from_text(const char* text) {
  while (is_space(*text)) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  // Unsigned, so that wrapping around is defined: the same text always gives
  // the same seed, however long its digits run.
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<uint32_t>(*text - '0');
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

int32_t clock_seed() { return static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr))); }

CommandLine read_command_line(int argc, char** argv, int32_t default_seed, RunSettings* settings,
                              char* missing_letter) {
  *settings = RunSettings{default_seed, DEFAULT_OUTPUT_FILE_NAME, 0};
  // Only the last word can end in an option that lacks its parameter; the
  // parser leaves that word where it was.
  const char* last_word = argc > 1 ? argv[argc - 1] : "";
  int count = argc;
  char** options = parse_options(&count, argv, "so");
  if (!options) {
    if (argc > 1 && count == 0) {
      *missing_letter = last_word[std::strlen(last_word) - 1];
      return CommandLine::missing_value;
    }
    return CommandLine::out_of_memory;
  }
  CommandLine outcome = CommandLine::run;
  for (char** entry = options; *entry != nullptr; ++entry) {
    const char letter = (*entry)[0];
    const char* parameter = *entry + 1;
    if (letter == '?' || letter == 'h') {
      outcome = CommandLine::usage;
      break;
    }
    if (letter == 'd') settings->draw_start_regions = 1;
    if (letter == 'o') settings->output_file_name = parameter;
    if (letter == 's') settings->seed = seed_from_text(parameter);
  }
  free_options(options);
  return outcome;
}

int zorvgen_run(int argc, char** argv, int32_t default_seed) {
  const char* name = program_name(argc, argv);
  RunSettings settings;
  char missing_letter = 0;
  // Looked at before the parser moves the words around.
  const std::vector<std::string> warnings = command_line_warnings(argc, argv);
  switch (read_command_line(argc, argv, default_seed, &settings, &missing_letter)) {
    case CommandLine::usage:
      print_usage(stdout, name);
      return 0;
    case CommandLine::missing_value:
      std::fprintf(stderr, "zorvgen: option -%c needs a value\n", missing_letter);
      print_usage(stderr, name);
      return 2;
    case CommandLine::out_of_memory:
      std::fprintf(stderr, "zorvgen: out of memory\n");
      return 1;
    case CommandLine::run:
      break;
  }
  for (const std::string& warning : warnings) std::fprintf(stderr, "zorvgen: warning: %s\n", warning.c_str());
  // A map written to standard output must not carry the status lines.
  FILE* status = is_standard_output(settings.output_file_name) ? stderr : stdout;
  const std::string shown_name = zorv::printable_name(settings.output_file_name);
  std::fprintf(status, "Generating to '%s' using seed '%d'\n", shown_name.c_str(), settings.seed);
  zorv::Options options;
  options.start_regions = settings.draw_start_regions != 0;
  std::error_code error;
  try {
    // The map first: the workers are made with what memory is left.
    zorv::Map map;
    options.threads = zorv::automatic_thread_count();
    zorv::place_worker_threads(options.threads);
    error = zorv::generate_into(map, settings.seed, options);
    if (!error) error = zorv::write_vxl(map, settings.output_file_name);
  } catch (const std::bad_alloc&) {
    error = std::make_error_code(std::errc::not_enough_memory);
  }
  if (error) {
    std::fflush(stdout);
    if (error == std::errc::not_enough_memory)
      std::fprintf(stderr, "zorvgen: out of memory\n");
    else
      std::fprintf(stderr, "zorvgen: cannot write '%s': %s\n", shown_name.c_str(), error.message().c_str());
    return 1;
  }
  std::fprintf(status, "Finished\n");
  return 0;
}

int zorvgen_main(int argc, char** argv) {
  const int32_t now = clock_seed();
  // A pipe whose reader has gone then fails its write with EPIPE, which is
  // reported like any other write error instead of ending the run silently.
  std::signal(SIGPIPE, SIG_IGN);
  zorv::handle_interrupts();
  // Whatever ran out (the map, the fields, the encoder's buffer), the files
  // being written were abandoned on the way out.
  try {
    return zorvgen_run(argc, argv, now);
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    std::fprintf(stderr, "zorvgen: out of memory\n");
    return 1;
  }
}
