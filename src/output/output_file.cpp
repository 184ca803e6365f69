#include "output/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

namespace zorv {

namespace {

void tell_made(const std::string& path) {
  if (zorv_temporary_name_made) zorv_temporary_name_made(path.c_str());
}

void tell_gone(const std::string& path) {
  if (zorv_temporary_name_gone) zorv_temporary_name_gone(path.c_str());
}

std::error_code errno_code(int error) { return {error, std::generic_category()}; }

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Six letters or digits, from the kernel's random source where it answers at once.
std::string random_suffix() {
  static constexpr char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^
                             static_cast<unsigned long long>(getpid());
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(mix >>= 8);
  }
  std::string suffix;
  for (unsigned char byte : bytes) suffix += LETTERS[byte % (sizeof LETTERS - 1)];
  return suffix;
}

// Folders that take no new file but may hold a file this process can write:
// only then is the target written in place.
bool refuses_new_files(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Filesystems without unnamed files answer O_TMPFILE with one of these.
bool lacks_unnamed_files(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// A replaced file keeps its bits and, where this process may set them, its
// owner and group. The owner goes first, since changing it clears set-id bits.
int take_over_permissions(int fd, unsigned mode, unsigned owner, unsigned group) {
  if (fchown(fd, owner, group) != 0 && fchown(fd, static_cast<uid_t>(-1), group) != 0) {
    // Not ours to give away: the file keeps this process's owner and group.
  }
  return fchmod(fd, mode & 07777) == 0 ? 0 : errno;
}

int sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  close(fd);
  return error;
}

}  // namespace


std::error_code OutputFile::open(const std::string& path) {
  abandon();
  target_ = path;
  folder_ = folder_of(path);
  struct stat old {};
  if (lstat(path.c_str(), &old) != 0) {
    if (errno != ENOENT) return errno_code(errno);
    const std::error_code error = open_temporary();
    if (error) abandon();
    return error;
  }
  // Only a plain file is replaced by renaming: a link, pipe or device is written
  // through as it is, and a link is never followed to rename in its folder.
  if (!S_ISREG(old.st_mode)) return open_in_place();
  // The target must take writes, as it would for a plain open: a file the user
  // made read-only is refused, not replaced.
  const int probe = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (probe < 0) return errno_code(errno);
  replacing_ = true;
  old_mode_ = old.st_mode;
  old_owner_ = old.st_uid;
  old_group_ = old.st_gid;
  const std::error_code error = open_temporary();
  if (!error) {
    close(probe);
    return {};
  }
  abandon();
  if (!refuses_new_files(error.value())) {
    close(probe);
    return error;
  }
  target_ = path;
  fd_ = probe;
  in_place_ = true;
  regular_ = true;
  return {};
}

std::error_code OutputFile::open_temporary() {
  int fd = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0) {
    unnamed_ = true;
  } else {
    if (!lacks_unnamed_files(errno)) return errno_code(errno);
    for (int attempt = 0; fd < 0; ++attempt) {
      temporary_ = folder_ + "/" + TEMPORARY_NAME_PREFIX + random_suffix();
      tell_made(temporary_);
      fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) break;
      const int error = errno;
      tell_gone(temporary_);
      temporary_.clear();
      if (error != EEXIST || attempt == 99) return errno_code(error);
    }
  }
  fd_ = fd;
  regular_ = true;
  if (replacing_) {
    if (const int error = take_over_permissions(fd_, old_mode_, old_owner_, old_group_)) return errno_code(error);
  }
  return {};
}

std::error_code OutputFile::open_in_place() {
  // Not cut yet: that waits for the first write, so that a run that fails
  // before it leaves the target as it was.
  const int fd = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return errno_code(errno);
  fd_ = fd;
  in_place_ = true;
  struct stat info {};
  regular_ = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  return {};
}

std::error_code OutputFile::fail(int error) {
  abandon();
  return errno_code(error);
}

std::error_code OutputFile::write(const void* data, std::size_t size) {
  if (fd_ < 0) return errno_code(EBADF);
  if (in_place_ && regular_ && written_bytes_ == 0 && size > 0) {
    // Room for the new bytes is claimed before the first old byte is
    // overwritten, so a full disk leaves the target as it was.
    if (fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(std::max(size, expected_bytes_))) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
      return fail(errno);
  }
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd_, next, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return fail(written < 0 ? errno : EIO);
    next += written;
    size -= static_cast<size_t>(written);
    written_bytes_ += static_cast<size_t>(written);
  }
  return {};
}

std::error_code OutputFile::name_temporary() {
  const std::string by_descriptor = "/proc/self/fd/" + std::to_string(fd_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = folder_ + "/" + TEMPORARY_NAME_PREFIX + random_suffix();
    tell_made(temporary_);
    int linked = linkat(AT_FDCWD, by_descriptor.c_str(), AT_FDCWD, temporary_.c_str(), AT_SYMLINK_FOLLOW);
    if (linked != 0 && errno == ENOENT) linked = linkat(fd_, "", AT_FDCWD, temporary_.c_str(), AT_EMPTY_PATH);
    if (linked == 0) {
      unnamed_ = false;
      return {};
    }
    const int error = errno;
    tell_gone(temporary_);
    temporary_.clear();
    if (error != EEXIST) return errno_code(error);
  }
  return errno_code(EEXIST);
}

std::error_code OutputFile::finish() {
  if (fd_ < 0) return errno_code(EBADF);
  if (in_place_) {
    // A regular file written over keeps no tail of its older, longer self.
    if (regular_ && (ftruncate(fd_, static_cast<off_t>(written_bytes_)) != 0 || fsync(fd_) != 0)) return fail(errno);
    const int fd = fd_;
    fd_ = -1;
    abandon();
    return close(fd) == 0 ? std::error_code{} : errno_code(errno);
  }
  // On the disk before it has the target's name, so that a crash shows the
  // old file or the new one, never an empty one.
  if (fsync(fd_) != 0) return fail(errno);
  if (unnamed_) {
    if (const std::error_code error = name_temporary()) {
      abandon();
      return error;
    }
  }
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) return fail(errno);
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(errno);
  tell_gone(temporary_);
  temporary_.clear();
  const std::string folder = folder_;
  abandon();
  if (const int error = sync_folder(folder)) return errno_code(error);
  return {};
}

void OutputFile::abandon() {
  if (fd_ >= 0) close(fd_);
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    tell_gone(temporary_);
  }
  fd_ = -1;
  target_.clear();
  folder_.clear();
  temporary_.clear();
  unnamed_ = in_place_ = regular_ = replacing_ = false;
  written_bytes_ = 0;
  old_mode_ = old_owner_ = old_group_ = 0;
}

std::error_code write_output_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  OutputFile file;
  if (std::error_code error = file.open(path)) return error;
  if (std::error_code error = file.write(bytes.data(), bytes.size())) return error;
  return file.finish();
}

}  // namespace zorv
