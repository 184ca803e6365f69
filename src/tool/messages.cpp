/*
 * Words zorvtool's errors and sees that standard output really was written. Text printed through
 * stdio is checked with standard_output_written, while binary data goes through
 * write_standard_output; both end the process if the pipe's reader has gone, and report other
 * failures before returning false. This relies on SIGPIPE being ignored, as otherwise the signal
 * would kill the process before EPIPE could be seen.
 */
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/printable_name.h"
#include "tool/tool.h"

namespace zorv {

std::string display_name(const std::string& path, const char* stream) {
  return path == STANDARD_STREAM ? stream : path;
}

std::string fort_side_disagreement(FortSide found, FortSide given) {
  return std::string("the map's fort stands on the ") + fort_side_name(found) + " side, not the " +
         fort_side_name(given) + " side that --fort names";
}

void report_file_error(const std::string& file, const std::string& message) {
  std::fprintf(stderr, "zorvtool: %s: %s\n", printable_name(file).c_str(), message.c_str());
}

int report_usage_error(const std::string& command, const std::string& message) {
  const std::string help = command.empty() ? "zorvtool --help" : "zorvtool " + command + " --help";
  std::fprintf(stderr, "zorvtool: %s\nTry '%s'.\n", message.c_str(), help.c_str());
  return EXIT_USAGE;
}

namespace {

// True when standard output is a pipe or socket whose reader has gone: a
// write failed earlier with EPIPE, and errno no longer says so.
bool standard_output_reader_gone() {
  // No events are requested because poll reports POLLERR regardless; the zero timeout makes it
  // return at once.
  pollfd output{STDOUT_FILENO, 0, 0};
  return ::poll(&output, 1, 0) == 1 && (output.revents & POLLERR) != 0;
}

}  // namespace

// _Exit skips the stdio flush of a normal exit, which would only write to the closed pipe again.
void stop_for_gone_reader() { std::_Exit(EXIT_READER_GONE); }

bool standard_output_written() {
  // Cleared because ferror may tell of an earlier failure while this flush succeeds; a leftover
  // errno would then give a false reason. If it stays 0, EIO is reported.
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  if (errno == EPIPE || standard_output_reader_gone()) stop_for_gone_reader();
  report_file_error("standard output", std::strerror(errno ? errno : EIO));
  return false;
}

bool write_standard_output(const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take only part of the bytes, so the loop goes on from done. It bypasses stdout's
    // buffer, so text printed earlier but not flushed would come out after these bytes.
    const ssize_t wrote = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0 && errno == EPIPE) stop_for_gone_reader();
    if (wrote < 0) {
      report_file_error("standard output", std::strerror(errno));
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  return true;
}

}  // namespace zorv
