#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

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

std::string too_large_stream_text(uint64_t max_size) {
  return "file is more than the " + std::to_string(max_size) + " bytes any well-formed map of this size can take";
}

ssize_t read_some(int fd, uint8_t* into, size_t most) {
  for (;;) {
    const ssize_t got = ::read(fd, into, most);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// Pipes and devices have no size. They are read in pieces, no more than one
// byte past the limit, and joined at the end: a stream that never ends holds
// no more than the limit when it is refused (a growing buffer would double).
bool read_stream(int fd, uint64_t max_size, std::vector<uint8_t>& bytes, std::string& error, bool& too_large) {
  constexpr size_t PIECE = size_t(1) << 20;
  std::vector<std::unique_ptr<uint8_t[]>> pieces;
  uint64_t total = 0;
  size_t in_last = PIECE;
  while (total <= max_size) {
    if (in_last == PIECE) {
      pieces.push_back(std::make_unique_for_overwrite<uint8_t[]>(PIECE));
      in_last = 0;
    }
    const size_t most = static_cast<size_t>(std::min<uint64_t>(PIECE - in_last, max_size + 1 - total));
    const ssize_t got = read_some(fd, pieces.back().get() + in_last, most);
    if (got < 0) {
      error = std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    in_last += static_cast<size_t>(got);
    total += static_cast<uint64_t>(got);
  }
  if (total > max_size) {
    too_large = true;
    error = too_large_stream_text(max_size);
    return false;
  }
  bytes.reserve(static_cast<size_t>(total));
  for (std::unique_ptr<uint8_t[]>& piece : pieces) {
    const size_t length = static_cast<size_t>(std::min<uint64_t>(PIECE, total - bytes.size()));
    bytes.insert(bytes.end(), piece.get(), piece.get() + length);
    piece.reset();  // each piece goes as soon as it is copied
  }
  return true;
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
  if (!S_ISREG(info.st_mode)) return read_stream(fd, max_size, bytes, error, too_large);
  // The size of a regular file is known up front: a file too big for any map
  // is refused without reading a byte of it.
  if (static_cast<uint64_t>(info.st_size) > max_size) {
    too_large = true;
    error = too_large_text(static_cast<unsigned long long>(info.st_size), max_size);
    return false;
  }
  bytes.reserve(static_cast<size_t>(info.st_size));
  uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t got = read_some(fd, chunk, sizeof chunk);
    if (got < 0) {
      error = std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
    // A file that grows while it is read is held to the limit as well.
    if (bytes.size() > max_size) {
      too_large = true;
      error = too_large_stream_text(max_size);
      bytes = {};
      return false;
    }
  }
  return true;
}

}  // namespace zorv
