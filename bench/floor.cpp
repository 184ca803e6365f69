// The floor of a whole run: a trivial program that only touches fresh static
// arrays the size of a voxel map and writes a file of a map's size. Nothing a
// real generator does can be faster than this on the same machine.
//
//   floor FILE            80 MiB, the dense map of 0.2, huge pages where the
//                         kernel offers them (as zorvgen 0.2 did)
//   floor --small FILE    the same with ordinary 4 KiB pages
//   floor --compact FILE  8 MiB, the compact map (24 bytes a column and a side
//                         table of 2 MiB), ordinary pages
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t HUGE_PAGE = size_t{2} << 20;
constexpr size_t SOLID_BYTES = size_t{512} * 512 * 64;
constexpr size_t COLOR_BYTES = SOLID_BYTES * 4;
constexpr size_t FILE_BYTES = 2526752;  // a typical whole map

alignas(HUGE_PAGE) uint8_t solid[SOLID_BYTES];
alignas(HUGE_PAGE) uint32_t color[SOLID_BYTES];
uint8_t file_image[FILE_BYTES];

constexpr size_t COMPACT_COLUMN_WORDS = size_t{512} * 512 * 3;
constexpr size_t SIDE_TABLE_WORDS = size_t{8192} * 64;
uint64_t compact_columns[COMPACT_COLUMN_WORDS];
uint32_t side_table[SIDE_TABLE_WORDS];

int write_file(const char* path) {
  FILE* out = std::fopen(path, "wb");
  if (!out) return 1;
  const bool ok = std::fwrite(file_image, 1, FILE_BYTES, out) == FILE_BYTES;
  return (std::fclose(out) == 0 && ok) ? 0 : 1;
}

int compact_floor(const char* path) {
  for (size_t i = 0; i < COMPACT_COLUMN_WORDS; ++i) compact_columns[i] = 0x80000000u | i;
  for (size_t i = 0; i < SIDE_TABLE_WORDS; ++i) side_table[i] = 0x80000000u | static_cast<uint32_t>(i);
  for (size_t i = 0; i < FILE_BYTES; ++i)
    file_image[i] = static_cast<uint8_t>(compact_columns[i % COMPACT_COLUMN_WORDS] + side_table[i % SIDE_TABLE_WORDS]);
  return write_file(path);
}

void advise_huge(void* start, size_t bytes) { madvise(start, bytes, MADV_HUGEPAGE); }

}  // namespace

int main(int argc, char** argv) {
  bool huge = true;
  int arg = 1;
  if (arg < argc && std::strcmp(argv[arg], "--compact") == 0) {
    if (arg + 1 < argc) return compact_floor(argv[arg + 1]);
    arg = argc;
  }
  if (arg < argc && std::strcmp(argv[arg], "--small") == 0) {
    huge = false;
    ++arg;
  }
  if (arg >= argc) {
    std::fprintf(stderr, "usage: floor [--small | --compact] FILE\n");
    return 2;
  }
  if (huge) {
    advise_huge(solid, sizeof solid);
    advise_huge(color, sizeof color);
  }
  std::memset(solid, 1, sizeof solid);
  for (size_t i = 0; i < SOLID_BYTES; ++i) color[i] = 0x80000000u | static_cast<uint32_t>(i);
  for (size_t i = 0; i < FILE_BYTES; ++i) file_image[i] = static_cast<uint8_t>(solid[i * 6] + color[i * 6]);
  return write_file(argv[arg]);
}
