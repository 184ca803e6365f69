#include "zorv/map.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zorv {

namespace {

template <typename Cell>
constexpr size_t cells_bytes = sizeof(Cell) * MAP_CELLS;

// Fresh anonymous memory reads as zero (all air, colour 0) and costs nothing
// until it is touched, so a new map is free and the first stage that writes
// it faults its pages in on every core. The mapping is cut down to a 2 MiB
// aligned window.
#ifdef __EMSCRIPTEN__

// WebAssembly memory has no pages to map or advise: zeroed heap serves.
template <typename Cell>
Cell* allocate_cells() {
  void* cells = std::calloc(1, cells_bytes<Cell>);
  if (!cells) throw std::bad_alloc();
  return static_cast<Cell*>(cells);
}

template <typename Cell>
void release_cells(Cell* cells) {
  std::free(cells);
}

#else

// Aligned to 2 MiB so the kernel can back the map with huge pages: the map is
// touched once from start to end, and 40 faults cost far less than 20,480.
constexpr size_t HUGE_PAGE = size_t{2} << 20;

template <typename Cell>
Cell* allocate_cells() {
  constexpr size_t bytes = cells_bytes<Cell>;
  static_assert(bytes % HUGE_PAGE == 0, "the map's arrays are whole huge pages");
  void* reserved = mmap(nullptr, bytes + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (reserved == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = reinterpret_cast<uintptr_t>(reserved);
  const uintptr_t aligned = (start + HUGE_PAGE - 1) & ~(uintptr_t{HUGE_PAGE} - 1);
  if (aligned > start) munmap(reserved, aligned - start);
  if (const uintptr_t tail = start + HUGE_PAGE - aligned; tail > 0)
    munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  // Only advice: where the kernel offers no huge pages, ordinary pages serve.
  madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
  return reinterpret_cast<Cell*>(aligned);
}

template <typename Cell>
void release_cells(Cell* cells) {
  munmap(cells, cells_bytes<Cell>);
}

#endif

}  // namespace

template <typename Cell>
void Map::Release<Cell>::operator()(Cell* cells) const {
  release_cells(cells);
}

Map::Map() : solid_(allocate_cells<uint8_t>()), colour_(allocate_cells<uint32_t>()) {}

Map::~Map() = default;

Map::Map(const Map& other) : solid_(allocate_cells<uint8_t>()), colour_(allocate_cells<uint32_t>()) {
  std::memcpy(solid_.get(), other.solid_.get(), sizeof(uint8_t) * MAP_CELLS);
  std::memcpy(colour_.get(), other.colour_.get(), sizeof(uint32_t) * MAP_CELLS);
}

Map& Map::operator=(const Map& other) {
  if (this != &other) {
    if (!solid_) solid_.reset(allocate_cells<uint8_t>());
    if (!colour_) colour_.reset(allocate_cells<uint32_t>());
    std::memcpy(solid_.get(), other.solid_.get(), sizeof(uint8_t) * MAP_CELLS);
    std::memcpy(colour_.get(), other.colour_.get(), sizeof(uint32_t) * MAP_CELLS);
  }
  return *this;
}

Map::Map(Map&& other) noexcept = default;
Map& Map::operator=(Map&& other) noexcept = default;

void Map::clear() {
  std::fill_n(solid_.get(), MAP_CELLS, uint8_t{0});
  std::fill_n(colour_.get(), MAP_CELLS, uint32_t{0});
}

void Map::fill_column(int32_t x, int32_t y, int32_t z0, int32_t z1, uint32_t colour) {
  // A guard, not a feature: no caller leaves the map, but nothing may ever be
  // written outside the arrays.
  if (x < 0 || x >= MAP_SIZE_X || y < 0 || y >= MAP_SIZE_Y) return;
  z0 = std::max(z0, 0);
  z1 = std::min(z1, MAP_HEIGHT - 1);
  if (z1 < z0) return;
  const int first = map_index(x, y, z0);
  const int count = z1 - z0 + 1;
  std::fill_n(solid_.get() + first, count, colour != 0 ? 1 : 0);
  std::fill_n(colour_.get() + first, count, colour);
}

}  // namespace zorv
