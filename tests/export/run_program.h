// Runs another program without a shell and captures what it prints.
#pragma once

#include <string>
#include <vector>

#include "support/test_support.h"  // ProgramRun

// argv[0] is the program's path (or a name looked up in PATH); the streams go
// through files in scratch_dir.
ProgramRun run_program(const std::vector<std::string>& argv, const std::string& scratch_dir);

// The program's full path from PATH, or "" when it is not there.
std::string find_in_path(const std::string& name);
