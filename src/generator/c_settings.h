// The C interface's settings struct and the library's options, one into the
// other: the one conversion, used by the C calls and by the web page's calls.
#pragma once

#include "zorv/generator.hpp"
#include "zorv/zorv.h"

namespace zorv {

zorv_settings c_settings_of(const Options& options);

// False for settings that have no Options (unknown flags or side), with the
// message in problem. Values out of range convert; check_options finds them.
bool options_of_c_settings(const zorv_settings& settings, Options& options, const char*& problem);

}  // namespace zorv
