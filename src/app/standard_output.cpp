#include "app/standard_output.h"

#include <sys/stat.h>
#include <unistd.h>

bool is_standard_output(const std::string& path) {
  // The names of standard output (/dev/stdout, /dev/fd/1, /proc/self/fd/1)
  // and a file it was redirected to all lead to the same device and inode.
  struct stat output {}, target {};
  if (fstat(STDOUT_FILENO, &output) != 0 || stat(path.c_str(), &target) != 0) return false;
  return output.st_dev == target.st_dev && output.st_ino == target.st_ino;
}
