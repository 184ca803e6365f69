// The command line's grammar ignores what it does not know and reads some
// words in surprising ways; these are the lines that tell the user so. They
// look at the words only: what the run does stays as the parser decides.
#pragma once

#include <string>
#include <vector>

// One line per surprise, each without its "zorvgen: warning: " prefix and
// newline: unknown option letters, words that are not options, words starting
// with "--", and seed texts that are not wholly a number.
std::vector<std::string> command_line_warnings(int argc, char* const* argv);
