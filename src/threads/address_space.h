// Room in the address space, held without being touched.
#pragma once

#include <sys/mman.h>

#include <cstddef>

namespace zorv {

// While it is held, nothing else in the process can map those bytes; a
// memory limit (ulimit -v) counts them as used.
class AddressSpaceHold {
 public:
  explicit AddressSpaceHold(std::size_t bytes)
      : bytes_(bytes), room_(mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {}
  ~AddressSpaceHold() {
    if (held()) munmap(room_, bytes_);
  }
  AddressSpaceHold(const AddressSpaceHold&) = delete;
  AddressSpaceHold& operator=(const AddressSpaceHold&) = delete;
  bool held() const { return room_ != MAP_FAILED; }

 private:
  std::size_t bytes_;
  void* room_;
};

}  // namespace zorv
