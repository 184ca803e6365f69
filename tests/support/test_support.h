#pragma once

#include <cstdint>
#include <string>
#include <vector>

// SHA-256 of a whole file as lower-case hex; empty if it cannot be read.
std::string sha256_of_file(const std::string& path);
// Size of a file in bytes, or -1.
long long file_size(const std::string& path);

// Every voxel air with colour 0, as the map starts in a fresh process.
void clear_map();

// A fresh folder under the system's temporary folder, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Reverses every column of both arrays in place, so that z = 0 is the top as
// in the file; calling it again restores generation order.
void flip_map_columns();

// The file's bytes as the straightforward encoder makes them: a per-voxel scan
// with is_surface_voxel over the flipped arrays. The arrays are left as found.
std::vector<uint8_t> plain_vxl_bytes();
