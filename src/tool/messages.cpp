#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "text/printable_name.h"
#include "tool/tool.h"

namespace zorv {

std::string display_name(const std::string& path, const char* stream) {
  return path == STANDARD_STREAM ? stream : path;
}

void report_file_error(const std::string& file, const std::string& message) {
  std::fprintf(stderr, "zorvtool: %s: %s\n", printable_name(file).c_str(), message.c_str());
}

int report_usage_error(const std::string& command, const std::string& message) {
  const std::string help = command.empty() ? "zorvtool --help" : "zorvtool " + command + " --help";
  std::fprintf(stderr, "zorvtool: %s\nTry '%s'.\n", message.c_str(), help.c_str());
  return EXIT_USAGE;
}

bool standard_output_written() {
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  report_file_error("standard output", std::strerror(errno ? errno : EIO));
  return false;
}

bool write_standard_output(const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) {
      report_file_error("standard output", std::strerror(errno));
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  return true;
}

}  // namespace zorv
