#include <cstddef>
#include <cstdint>
#include <new>

#include "zorv/map.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace zorv::detail {

#if defined(__linux__) && defined(MADV_HUGEPAGE)
namespace {

// The size of the system's large pages where it has them, and the least
// block worth placing on them.
constexpr std::size_t LARGE_PAGE = std::size_t{2} << 20;

// bytes rounded up to the system's pages, which may be larger than 4 KiB.
std::size_t whole_pages(std::size_t bytes) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

}  // namespace
#endif

// On Linux a block of a large page or more is mapped on its own, aligned to
// large pages and marked for them, so that filling a fresh map or set of
// fields takes a few page faults instead of one per 4 KiB (most of the time
// a run spent in the kernel). Its pages come zeroed and go back to the
// system when it is freed. Elsewhere, and for smaller blocks, it is plain
// operator new.
void* allocate_large(std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes >= LARGE_PAGE) {
    const std::size_t mapped = bytes + LARGE_PAGE;
    void* region = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) throw std::bad_alloc();
    // Keeps the aligned block and hands the rest of the region back.
    char* const start = static_cast<char*>(region);
    const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(start) % LARGE_PAGE;
    char* const block = start + (misalignment ? LARGE_PAGE - misalignment : 0);
    const std::size_t kept = whole_pages(bytes);
    if (block > start) munmap(start, static_cast<std::size_t>(block - start));
    if (start + mapped > block + kept) munmap(block + kept, static_cast<std::size_t>(start + mapped - (block + kept)));
    // Only whole large pages: a last partial one would be filled out to 2 MiB
    // of memory the block never uses.
    madvise(block, bytes / LARGE_PAGE * LARGE_PAGE, MADV_HUGEPAGE);
    return block;
  }
#endif
  return ::operator new(bytes);
}

void free_large(void* block, [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes >= LARGE_PAGE) {
    munmap(block, whole_pages(bytes));
    return;
  }
#endif
  ::operator delete(block);
}

}  // namespace zorv::detail
