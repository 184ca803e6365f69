// zorvtool's command line: one parser (CLI11) for every command, so that all of
// them read options the same way (long and short forms, -oFILE, --output=FILE,
// "--" ending the options, -h/--help on each) and report mistakes alike.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zorv {

class CommandLine {
 public:
  CommandLine();

  // Adds a command. The first line of `description` is its entry in the
  // command list, the whole of it heads the command's --help. `run` is called
  // once the command's words are parsed into the options it bound, and gives
  // the exit status.
  CLI::App& add_command(const std::string& name, const std::string& description, std::function<int()> run);
  // A command under another one ("atlas add"), with the same conventions.
  CLI::App& add_command_under(CLI::App& parent, const std::string& name, const std::string& description,
                              std::function<int()> run);

  // The command reads the words no option took itself, in their order: seed
  // lists, where "-5" and "-10--1" are seeds, not options. The words arrive
  // before run is called ("--" left out); the command reports any it cannot use.
  void take_unplaced_words(CLI::App& command, std::vector<std::string>& words);

  // Parses argv and runs the command it names; returns the exit status.
  int run(int argc, const char* const* argv);

 private:
  int usage_error(const std::string& message, const CLI::App* command) const;
  // 0 when the words after "help" name a command (or none), else the status
  // of the usage error reported.
  int check_help_topic(const std::vector<std::string>& words) const;

  CLI::App app_;
  std::vector<std::pair<CLI::App*, std::function<int()>>> commands_;
  std::vector<std::pair<const CLI::App*, std::vector<std::string>*>> word_takers_;
};

}  // namespace zorv
