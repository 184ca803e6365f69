#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "random/rng.h"
#include "terrain/terrain.h"
#include "zorv/map.hpp"

// One map, stream and set of terrain fields per test program, which the
// stage tests build up step by step and look at in between.
zorv::Map& test_map();
zorv::Random& test_stream();
zorv::TerrainFields& test_fields();

// Seeds test_stream() and runs every stage into test_map(), as zorvgen does.
void generate_test_map(uint32_t seed, bool start_regions = false);

// Writes test_map() as a VXL file; on failure returns false with the errno
// value in reason (if given).
bool write_test_map(const std::string& path, int* reason = nullptr);

// SHA-256 of a whole file as lower-case hex; empty if it cannot be read.
std::string sha256_of_file(const std::string& path);
// SHA-256 of bytes in memory as lower-case hex.
std::string sha256_of_bytes(const uint8_t* data, size_t size);
// Whole files, for tests that look at what a program wrote; a file that
// cannot be read reads as empty.
std::string read_text(const std::string& path);
void write_text(const std::string& path, const std::string& text);
std::vector<uint8_t> read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
// The names in a folder, sorted.
std::vector<std::string> names_in(const std::string& folder);

// Size of a file in bytes, or -1.
long long file_size(const std::string& path);

// A test case's description as a gtest name: letters and digits, the rest '_'.
std::string case_name(std::string_view description);

// Every voxel of test_map() air with colour 0, as a new map starts.
void clear_map();

// Starts program with words as its arguments (argv[0] is program), standard
// output and error written to the two files; the process's id, -1 on failure.
// Spawned, not forked, so that a test with threads may call it.
int spawn_capturing(const std::string& program, const std::vector<std::string>& words, const std::string& out_path,
                    const std::string& err_path);
// Waits for the process: its exit status, or 128 + the signal that ended it.
int wait_for_status(int pid);

// A finished program: its status as wait_for_status gives it, and what it wrote.
struct ProgramRun {
  int status = -1;
  std::string out, err;
};
// Waits for a process spawn_capturing started and reads back its two files.
ProgramRun finish_capturing(int pid, const std::string& out_path, const std::string& err_path);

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

// Reverses every column of a map in place, so that z = 0 is the top as in the
// file; calling it again restores generation order.
void flip_map_columns(zorv::Map& map = test_map());

// 1 if the voxel is solid with at least one face neighbour inside the map that
// is air; neighbours outside the map count as solid.
int is_surface_voxel(const zorv::Map& map, int x, int y, int z);

// The file's bytes as the straightforward encoder makes them: a per-voxel scan
// with is_surface_voxel over the flipped arrays. The map is left as found.
std::vector<uint8_t> plain_vxl_bytes(zorv::Map& map = test_map());
