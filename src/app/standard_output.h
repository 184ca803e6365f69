// Whether a run's output file is its own standard output, as with
// "-o /dev/stdout": the status lines must then keep out of the map.
#pragma once

#include <string>

bool is_standard_output(const std::string& path);
