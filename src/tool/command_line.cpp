#include "tool/command_line.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <sstream>

#include "tool/tool.h"

namespace zorv {

namespace {

constexpr const char* OVERVIEW =
    "Checks, describes and pictures VXL maps of 512 x 512 columns of 64 voxels.\n"
    "'zorvtool COMMAND --help' describes a command and its options.";

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// Help texts as man pages lay them out: the usage line first, then what the
// command does, its options, and the footer (the exit statuses). The command
// list shows only the first line of each command's description.
class HelpLayout : public CLI::Formatter {
 public:
  HelpLayout() {
    column_width(30);
    label("Positionals", "Operands");
  }

  std::string make_usage(const CLI::App* app, std::string name) const override {
    if (!app->get_parent()) return "Usage: " + name + " COMMAND [OPTION...] [FILE...]\n";
    std::string usage = "Usage: " + name + " [OPTION...]";
    for (const CLI::Option* operand : app->get_options([](const CLI::Option* o) { return o->get_positional(); }))
      usage += " " + make_option_usage(operand);
    return usage + "\n";
  }

  // A command's own help starts with its details; the first line of its
  // description, its summary, is for the command list.
  std::string make_description(const CLI::App* app) const override {
    const std::string& text = app->get_description();
    if (!app->get_parent()) return text + "\n";
    const size_t line_end = text.find('\n');
    return (line_end == std::string::npos ? text : text.substr(line_end + 1)) + "\n";
  }

  // Only the value's name: required options say so in their description.
  // An operand is its name alone, with "..." when it takes several words.
  std::string make_option_opts(const CLI::Option* option) const override {
    if (option->get_positional()) return option->get_expected_max() >= CLI::detail::expected_max_vector_size ? "..." : "";
    return option->get_type_size() != 0 && !option->get_type_name().empty() ? " " + option->get_type_name() : "";
  }

  std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
    if (mode == CLI::AppFormatMode::Sub) return make_expanded(app);
    return make_usage(app, name) + make_description(app) + make_positionals(app) + make_groups(app, mode) +
           make_subcommands(app, mode) + "\n" + make_footer(app);
  }

  std::string make_subcommand(const CLI::App* command) const override {
    std::stringstream out;
    CLI::detail::format_help(out, command->get_name(), first_line(command->get_description()), get_column_width());
    return out.str();
  }
};

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// CLI11's wording where a plainer one helps: "--output needs a value" rather
// than "--output: 1 required PICTURE.png missing".
std::string plain_message(const CLI::ParseError& error) {
  const std::string text = error.what();
  const std::string flag_with_value = " was given a disallowed flag override";
  if (ends_with(text, flag_with_value)) {
    const std::string name = text.substr(0, text.size() - flag_with_value.size());
    return (name.size() == 1 ? "-" : "--") + name + " takes no value";
  }
  const size_t name_end = text.find(": 1 required ");
  if (name_end != std::string::npos && ends_with(text, " missing")) return text.substr(0, name_end) + " needs a value";
  return text;
}

// The words CLI11 could not place ("--" ending the options is among them),
// turned into the message a user can act on; empty if there are none.
std::string unplaced_words_message(std::vector<std::string> words) {
  words.erase(std::remove(words.begin(), words.end(), "--"), words.end());
  if (words.empty()) return "";
  const std::string& word = words.front();
  if (word.size() > 1 && word[0] == '-') return "unknown option '" + word + "'";
  return "unexpected operand '" + word + "'";
}

// "atlas add" for a command under another, as the user typed it.
std::string command_path(const CLI::App* command) {
  std::string path;
  for (; command && command->get_parent(); command = command->get_parent())
    path = command->get_name() + (path.empty() ? "" : " " + path);
  return path;
}

// The innermost command the words named, or null.
const CLI::App* innermost_parsed(const CLI::App& app) {
  const CLI::App* found = nullptr;
  for (const CLI::App* level = &app;;) {
    const std::vector<CLI::App*> parsed = level->get_subcommands();
    if (parsed.empty()) return found;
    found = level = parsed.front();
  }
}

}  // namespace

CommandLine::CommandLine() : app_(OVERVIEW, "zorvtool") {
  app_.formatter(std::make_shared<HelpLayout>());
  app_.set_help_flag("-h,--help", "print this text and stop");
  app_.set_version_flag("--version", std::string("zorvtool ") + ZORV_VERSION, "print the version and stop");
  app_.footer(
      "Exit status: 0 fine, 1 a file is malformed or cannot be read or written,\n"
      "2 a usage error.");
  // Later options override earlier ones, as in zorvgen; a flag takes no value.
  app_.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)->disable_flag_override();
  // Words no option takes are collected rather than thrown, so that the
  // message can say what was wrong with them.
  app_.allow_extras();
}

CLI::App& CommandLine::add_command(const std::string& name, const std::string& description,
                                   std::function<int()> run) {
  CLI::App* command = app_.add_subcommand(name, description);
  command->group("Commands");
  command->set_help_flag("-h,--help", "print this text and stop");
  command->allow_extras();
  commands_.emplace_back(command, std::move(run));
  return *command;
}

CLI::App& CommandLine::add_command_under(CLI::App& parent, const std::string& name, const std::string& description,
                                         std::function<int()> run) {
  CLI::App* command = parent.add_subcommand(name, description);
  command->group("Commands");
  command->set_help_flag("-h,--help", "print this text and stop");
  command->allow_extras();
  // Before its parent, which is parsed too when it is.
  commands_.emplace(commands_.begin(), command, std::move(run));
  return *command;
}

void CommandLine::take_unplaced_words(CLI::App& command, std::vector<std::string>& words) {
  word_takers_.emplace_back(&command, &words);
}

int CommandLine::usage_error(const std::string& message, const CLI::App* command) const {
  return report_usage_error(command_path(command), message);
}

// A word after "help" that names no command there is refused as it would be
// without "help", instead of giving the general help with success.
int CommandLine::check_help_topic(const std::vector<std::string>& words) const {
  const CLI::App* level = &app_;
  for (const std::string& word : words) {
    const std::vector<const CLI::App*> named =
        level->get_subcommands([&](const CLI::App* command) { return command->check_name(word); });
    if (named.empty())
      return level == &app_ ? usage_error("unknown command '" + word + "'", nullptr)
                            : usage_error("unexpected operand '" + word + "'", level);
    level = named.front();
  }
  return 0;
}

int CommandLine::run(int argc, const char* const* argv) {
  if (argc < 2) {
    std::fputs(app_.help().c_str(), stderr);
    return EXIT_USAGE;
  }
  // CLI11 takes the words last first.
  std::vector<std::string> words(argv + 1, argv + argc);
  if (words.front() == "help") {  // "zorvtool help [COMMAND...]" as "zorvtool [COMMAND...] --help"
    words.erase(words.begin());
    if (const int status = check_help_topic(words)) return status;
    words.push_back("--help");
  }
  std::reverse(words.begin(), words.end());
  try {
    app_.parse(words);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app_.help().c_str(), stdout);
    return standard_output_written() ? 0 : EXIT_BAD_FILE;
  } catch (const CLI::CallForVersion& version) {
    std::printf("%s\n", version.what());
    return standard_output_written() ? 0 : EXIT_BAD_FILE;
  } catch (const CLI::RequiredError& error) {
    // "check -odd.vxl": the unknown option explains the missing operand.
    const CLI::App* command = innermost_parsed(app_);
    const std::string unknown = command ? unplaced_words_message(command->remaining()) : "";
    if (unknown.rfind("unknown option", 0) == 0) return usage_error(unknown, command);
    return usage_error(plain_message(error), command);
  } catch (const CLI::ParseError& error) {
    return usage_error(plain_message(error), innermost_parsed(app_));
  }
  // Not a structured binding: clang 14 cannot capture one in the lambda below.
  for (const auto& command : commands_) {
    CLI::App* const candidate = command.first;
    const std::function<int()>& run = command.second;
    if (!candidate->parsed()) continue;
    const auto taker = std::find_if(word_takers_.begin(), word_takers_.end(),
                                    [&](const auto& entry) { return entry.first == candidate; });
    if (taker != word_takers_.end()) {
      *taker->second = candidate->remaining();
      std::erase(*taker->second, std::string("--"));
    } else {
      const std::string unplaced = unplaced_words_message(candidate->remaining());
      if (!unplaced.empty()) return usage_error(unplaced, candidate);
    }
    try {
      return run();
    } catch (const std::bad_alloc&) {
      std::fputs("zorvtool: out of memory\n", stderr);  // as zorvgen says it
      return EXIT_BAD_FILE;
    }
  }
  const std::vector<std::string> unplaced = app_.remaining();
  if (!unplaced.empty() && (unplaced.front().size() < 2 || unplaced.front()[0] != '-'))
    return usage_error("unknown command '" + unplaced.front() + "'", nullptr);
  const std::string message = unplaced_words_message(unplaced);
  return usage_error(message.empty() ? "no command given" : message, nullptr);
}

}  // namespace zorv
