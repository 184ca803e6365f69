#include "map/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

mode_t current_umask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// A plain create would give the new file 0666 less the umask; a replaced file
// keeps its own bits and, where this process may set them, its owner and group
// (the owner first, since changing it can clear set-id bits).
int take_over_permissions(int fd, bool replacing, const struct stat& old) {
  if (!replacing) return fchmod(fd, 0666 & ~current_umask()) == 0 ? 0 : errno;
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    // Not ours to give away: the file keeps this process's owner.
  }
  return fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

int open_temporary(OutputFile* file, bool replacing, const struct stat& old) {
  std::string pattern = folder_of(file->target) + "/.zorvgen-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  file->fd = fd;
  file->temporary = name.data();
  const int error = take_over_permissions(fd, replacing, old);
  if (error != 0) abandon_output_file(file);
  return error;
}

int open_in_place(OutputFile* file, bool exists) {
  // Created exclusively when it was missing, so that a failure removes only a
  // file this run made.
  const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  int fd = open(file->target.c_str(), flags | (exists ? 0 : O_EXCL), 0666);
  file->created_in_place = fd >= 0 && !exists;
  if (fd < 0 && !exists && errno == EEXIST) fd = open(file->target.c_str(), flags, 0666);  // appeared meanwhile
  if (fd < 0) return errno;
  file->fd = fd;
  return 0;
}

}  // namespace

int open_output_file(OutputFile* file, const char* path) {
  *file = OutputFile{};
  file->target = path;
  struct stat old {};
  const bool exists = lstat(path, &old) == 0;
  const bool missing = !exists && errno == ENOENT;
  // Only a plain file is replaced by renaming: a link, pipe or device is written
  // through as it is, and a link is never followed to rename in its folder.
  if (missing || (exists && S_ISREG(old.st_mode))) {
    if (open_temporary(file, exists, old) == 0) return 0;
  }
  return open_in_place(file, exists || !missing);
}

int write_output_file(OutputFile* file, const void* data, size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = write(file->fd, next, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : EIO;
      abandon_output_file(file);
      return error;
    }
    next += written;
    size -= static_cast<size_t>(written);
  }
  return 0;
}

int finish_output_file(OutputFile* file) {
  const int fd = file->fd;
  file->fd = -1;
  if (close(fd) != 0) {
    const int error = errno;
    abandon_output_file(file);
    return error;
  }
  if (!file->temporary.empty() && std::rename(file->temporary.c_str(), file->target.c_str()) != 0) {
    const int error = errno;
    abandon_output_file(file);
    return error;
  }
  file->temporary.clear();
  file->created_in_place = false;
  return 0;
}

void abandon_output_file(OutputFile* file) {
  if (file->fd >= 0) close(file->fd);
  file->fd = -1;
  if (!file->temporary.empty()) unlink(file->temporary.c_str());
  else if (file->created_in_place) unlink(file->target.c_str());
  file->temporary.clear();
  file->created_in_place = false;
}
