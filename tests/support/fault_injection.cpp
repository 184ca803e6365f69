// Loaded with LD_PRELOAD into a program under test, to aim faults at exact
// points of its output path without timing:
//   ZORV_FAULT_NO_TMPFILE=1       open(O_TMPFILE) fails as on filesystems without it
//   ZORV_FAULT_SIGNAL=N           raise signal N in the calling thread ...
//   ZORV_FAULT_SIGNAL_AT=fsync    ... when a file is first flushed, or
//   ZORV_FAULT_SIGNAL_AT=rename   ... when a file is first renamed
//   ZORV_FAULT_FOLDER_FSYNC_ERRNO=N  flushing a folder fails with errno N
//   ZORV_FAULT_FSYNC_DELAY_MS=N   every fsync first sleeps N ms (until a signal
//                                 comes), so that writers pile up mid-file
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename Function>
Function next_definition(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void maybe_raise(const char* point) {
  const char* at = std::getenv("ZORV_FAULT_SIGNAL_AT");
  const char* number = std::getenv("ZORV_FAULT_SIGNAL");
  if (!at || !number || std::strcmp(at, point) != 0) return;
  static std::atomic<bool> raised{false};  // once: a program may answer the first signal and go on
  if (raised.exchange(true)) return;
  raise(std::atoi(number));
}

bool refuses_unnamed(int flags) {
  return (flags & O_TMPFILE) == O_TMPFILE && std::getenv("ZORV_FAULT_NO_TMPFILE") != nullptr;
}

int open_with(const char* name, const char* path, int flags, va_list arguments) {
  const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
  if (refuses_unnamed(flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return next_definition<int (*)(const char*, int, ...)>(name)(path, flags, mode);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const int fd = open_with("open", path, flags, arguments);
  va_end(arguments);
  return fd;
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const int fd = open_with("open64", path, flags, arguments);
  va_end(arguments);
  return fd;
}

int fsync(int fd) {
  maybe_raise("fsync");
  struct stat info {};
  const char* folder_errno = std::getenv("ZORV_FAULT_FOLDER_FSYNC_ERRNO");
  if (folder_errno && fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = std::atoi(folder_errno);
    return -1;
  }
  if (const char* delay = std::getenv("ZORV_FAULT_FSYNC_DELAY_MS")) {
    const long ms = std::atol(delay);
    timespec pause{ms / 1000, (ms % 1000) * 1000000};
    nanosleep(&pause, nullptr);
  }
  return next_definition<int (*)(int)>("fsync")(fd);
}

int rename(const char* from, const char* to) {
  maybe_raise("rename");
  return next_definition<int (*)(const char*, const char*)>("rename")(from, to);
}

}  // extern "C"
