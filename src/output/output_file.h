// Writing a file so that a failed or interrupted run never leaves half of it
// at the user's path. A plain file is built unnamed beside the target (or under
// a hidden temporary name where the filesystem cannot make unnamed files),
// flushed to the disk, and only then renamed over the target. Links, pipes and
// devices are written through in place, and so is an existing writable file in
// a folder that takes no new files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <system_error>

namespace zorv {

// Hidden temporary names start with this, in the target's folder.
inline constexpr char TEMPORARY_NAME_PREFIX[] = ".zorvgen-";

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { abandon(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Nothing at the target changes yet. Refuses a target this process may not
  // open for writing (a read-only file: EACCES), and never falls back to
  // writing in place on a full disk (ENOSPC, EDQUOT) or an unforeseen error.
  std::error_code open(const std::string& path);
  // A target written in place is cut only at the first write, once room for
  // that write (or for the size told to expect_size) was reserved where the
  // filesystem offers it.
  std::error_code write(const void* data, std::size_t size);
  // Tells the whole file's size before it is written in several pieces, so
  // that the first write claims room for all of them: a full disk then stops
  // the run before the first old byte of a target written in place changes.
  void expect_size(std::size_t size) { expected_bytes_ = size; }
  // Flushes the file, gives it the target's name and flushes the folder.
  std::error_code finish();
  // Closes and removes whatever this run made; after a failure of open, write
  // or finish the file was already abandoned. A target written in place stays
  // as far as it got.
  void abandon();

 private:
  std::error_code open_temporary();
  std::error_code open_in_place();
  std::error_code name_temporary();
  std::error_code fail(int error);

  int fd_ = -1;
  std::string target_;
  std::string folder_;
  std::string temporary_;       // the hidden name, once the file has one
  bool unnamed_ = false;        // made with O_TMPFILE, not yet linked
  bool in_place_ = false;
  bool regular_ = false;        // a file on a disk, not a pipe or device: worth syncing
  bool replacing_ = false;
  std::size_t written_bytes_ = 0;
  std::size_t expected_bytes_ = 0;
  unsigned old_mode_ = 0;
  unsigned old_owner_ = 0;
  unsigned old_group_ = 0;
};

// The whole file in one go: open, write, finish.
std::error_code write_output_file(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace zorv

// A program that removes hidden temporary files when it is interrupted
// defines these two (the executables' interrupt handling does): each hidden
// temporary name is told just before it is made and once it is gone again
// (renamed or removed), from the writing thread; the name is gone (or was
// never made) by the time the second returns. They are hooks at link time, so
// that the library keeps no state of its own; a program that defines neither
// pays a null check.
extern "C" {
__attribute__((weak)) void zorv_temporary_name_made(const char* path);
__attribute__((weak)) void zorv_temporary_name_gone(const char* path);
}
