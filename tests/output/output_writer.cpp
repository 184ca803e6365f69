// Writes one file through the safe output, for tests that need another user,
// a file-size limit or a preloaded fault in a process of its own:
//   output_writer UID FILE_SIZE_LIMIT PATH SOURCE
// UID -1 keeps the user, limit 0 sets none. Exit status: 0 when written, else
// the errno value of the failure.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "output/output_file.h"

int main(int argc, char** argv) {
  if (argc != 5) return 255;
  const long uid = std::atol(argv[1]);
  const long long limit = std::atoll(argv[2]);
  std::ifstream source(argv[4], std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>()};
  if (limit > 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (setrlimit(RLIMIT_FSIZE, &size) != 0) return 254;
  }
  if (uid >= 0 && (setgid(static_cast<gid_t>(uid)) != 0 || setuid(static_cast<uid_t>(uid)) != 0)) return 253;
  return zorv::write_output_file(argv[3], bytes).value();
}
