#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vxl/vxl.h"

namespace zorv {

namespace {

struct FileCloser {
  int fd;
  ~FileCloser() { ::close(fd); }
};

std::string too_large_text(unsigned long long size, uint64_t max_size) {
  return "file is " + std::to_string(size) + " bytes, more than the " + std::to_string(max_size) +
         " bytes any well-formed map of this size can take";
}

}  // namespace

bool vxl_read_file(const std::string& path, uint64_t max_size, std::vector<uint8_t>& bytes, std::string& error,
                   bool& too_large) {
  too_large = false;
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  FileCloser closer{fd};
  return vxl_read_open_file(fd, max_size, bytes, error, too_large);
}

bool vxl_read_open_file(int fd, uint64_t max_size, std::vector<uint8_t>& bytes, std::string& error,
                        bool& too_large) {
  too_large = false;
  bytes.clear();
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    error = std::strerror(EISDIR);
    return false;
  }
  // The size of a regular file is known up front: a file too big for any map
  // is refused without reading a byte of it.
  if (S_ISREG(info.st_mode)) {
    if (static_cast<uint64_t>(info.st_size) > max_size) {
      too_large = true;
      error = too_large_text(static_cast<unsigned long long>(info.st_size), max_size);
      return false;
    }
    bytes.reserve(static_cast<size_t>(info.st_size));
  }
  // Pipes and devices have no size: read no more than one byte past the limit.
  uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (bytes.size() > max_size) {
      too_large = true;
      error = "file is more than the " + std::to_string(max_size) + " bytes any well-formed map of this size can take";
      bytes.clear();
      return false;
    }
  }
  return true;
}

}  // namespace zorv
