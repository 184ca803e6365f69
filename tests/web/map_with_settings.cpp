// Writes the map of a seed made with settings, through the library:
//   map_with_settings SEED OUT [-d] [NAME=TEXT...]
// NAME=TEXT as zorv::set_setting reads it (fort=north, relief=2, no-fort=true);
// -d outlines the start regions. For web/test, which checks that the page
// makes the same bytes from the same settings.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "zorv/settings.hpp"
#include "zorv/zorv.hpp"

namespace {

bool read_seed(const char* text, int32_t& seed) {
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < INT32_MIN || value > int64_t(UINT32_MAX)) return false;
  seed = static_cast<int32_t>(static_cast<uint32_t>(value));  // wraps as zorvgen's -s does
  return true;
}

int usage(const std::string& problem) {
  std::fprintf(stderr, "map_with_settings: %s\nUsage: map_with_settings SEED OUT [-d] [NAME=TEXT...]\n",
               problem.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage("give a seed and an output file");
  int32_t seed = 0;
  if (!read_seed(argv[1], seed)) return usage(std::string("the seed must be a whole number, not '") + argv[1] + "'");
  zorv::Options options;
  options.threads = 1;  // any count gives the same map; one keeps the test's machine free
  for (int k = 3; k < argc; ++k) {
    const std::string_view word = argv[k];
    if (word == "-d") {
      options.start_regions = true;
      continue;
    }
    const size_t equals = word.find('=');
    if (equals == std::string_view::npos) return usage(std::string(word) + " is neither -d nor NAME=TEXT");
    if (auto error = zorv::set_setting(options, word.substr(0, equals), word.substr(equals + 1))) return usage(*error);
  }
  if (const std::error_code error = zorv::write_vxl(zorv::generate(seed, options), argv[2])) {
    std::fprintf(stderr, "map_with_settings: %s: %s\n", argv[2], error.message().c_str());
    return 1;
  }
  return 0;
}
