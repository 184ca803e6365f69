#pragma once

#include <cstdint>
#include <string>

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
