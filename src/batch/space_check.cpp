/*
 * Compares an upper estimate of what a seed list will write with the room left on the file system
 * of the first target's folder. space_shortfall() rounds one map's files up to whole blocks,
 * multiplies by the maps still to write, and returns a message only if that exceeds the free
 * space. Where the free space cannot be read it returns nothing, so the caller sees no objection.
 */
#include "batch/space_check.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdio>

#include "export/export.h"
#include "text/printable_name.h"

namespace zorv {

namespace {

constexpr std::uint64_t MOST_SEEDS_LOOKED_UP = 1000000;

// "a.vxl" gives ".", "/a.vxl" gives "/" and "out/a.vxl" gives "out".
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// With blocks of 4096, 5000 bytes take 8192. The block must not be zero, which space_shortfall()
// checks first.
std::uint64_t in_blocks(std::uint64_t bytes, std::uint64_t block) { return (bytes + block - 1) / block * block; }

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::uint64_t maps_to_write(const SeedList& seeds, const MapFileSettings& settings) {
  // Each lookup is a call to the file system, so a very long list is counted whole instead.
  if (!settings.skip_existing || seeds.size() > MOST_SEEDS_LOOKED_UP) return seeds.size();
  std::uint64_t missing = 0;
  for (std::uint64_t i = 0; i < seeds.size(); ++i) missing += !exists(seed_file_name(settings.pattern, seeds.at(i)));
  return missing;
}

// The product, or UINT64_MAX where it would not fit.
std::uint64_t times(std::uint64_t a, std::uint64_t b) { return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b; }

}  // namespace

// At most six divisions keep the index inside UNITS; 1500 gives "1.5 kB".
std::string size_text(std::uint64_t bytes) {
  static constexpr const char* UNITS[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  while (value >= 1000 && unit < 6) value /= 1000, ++unit;
  char text[32];
  if (unit == 0)
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  else
    std::snprintf(text, sizeof text, "%.1f %s", value, UNITS[unit]);
  return text;
}

std::optional<std::string> space_shortfall(const SeedList& seeds, const MapFileSettings& settings) {
  if (seeds.empty()) return std::nullopt;
  const std::string first = seed_file_name(settings.pattern, seeds.at(0));
  const std::string folder = folder_of(first);
  struct statvfs room {};
  if (::statvfs(folder.c_str(), &room) != 0 || room.f_frsize == 0) return std::nullopt;
  const std::uint64_t block = room.f_frsize;
  std::uint64_t per_map = in_blocks(BYTES_PER_MAP_AT_MOST, block);
  if (settings.server_txt) {
    const std::string txt = server_txt_path(first);
    // The first seed's text stands for all; 64 spare bytes allow for longer ones.
    per_map += in_blocks(server_txt(map_name_from_path(txt), seeds.at(0), settings.options).size() + 64, block);
  }
  const std::uint64_t maps = maps_to_write(seeds, settings);
  // A product too large stays at UINT64_MAX; wrapped round, a huge need could look small enough to
  // fit.
  const std::uint64_t needed = times(maps, per_map);
  const std::uint64_t free = times(room.f_bavail, block);
  if (needed <= free) return std::nullopt;
  return printable_name(folder) + ": " + std::to_string(maps) + (maps == 1 ? " map needs " : " maps need ") +
         "up to " + size_text(needed) + ", more than the " + size_text(free) +
         " free there (--no-space-check skips this check)";
}

}  // namespace zorv
