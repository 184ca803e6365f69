#include "map/map.h"

#include <cstddef>
#include <utility>

#include "map/output_file.h"

namespace {

// Column records are gathered here and handed to the file in large writes.
uint8_t out_buffer[1 << 18];
size_t out_used = 0;
OutputFile out_file;
int out_error = 0;  // errno of the first failed write; later bytes are dropped

void flush_out_buffer() {
  if (out_error == 0 && out_used > 0) out_error = write_output_file(&out_file, out_buffer, out_used);
  out_used = 0;
}

void put_byte(int value) {
  if (out_used == sizeof out_buffer) flush_out_buffer();
  out_buffer[out_used++] = static_cast<uint8_t>(value);
}

void put_u32_le(uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) put_byte(static_cast<int>((value >> shift) & 0xff));
}

bool solid_at(int x, int y, int z) {
  if (x < 0 || x >= MAP_SIZE_X || y < 0 || y >= MAP_SIZE_Y || z < 0 || z >= MAP_HEIGHT)
    return true;
  return solid_map[map_index(x, y, z)] != 0;
}

// In place, so no second copy of the map is needed: afterwards z = 0 is the top.
void reverse_columns() {
  for (int column = 0; column < MAP_COLUMNS; ++column) {
    const int base = column * MAP_HEIGHT;
    for (int z = 0; z < MAP_HEIGHT / 2; ++z) {
      std::swap(solid_map[base + z], solid_map[base + MAP_HEIGHT - 1 - z]);
      std::swap(color_map[base + z], color_map[base + MAP_HEIGHT - 1 - z]);
    }
  }
}

bool hidden_solid(int x, int y, int z) { return solid_map[map_index(x, y, z)] && !is_surface_voxel(x, y, z); }

void write_colours(int x, int y, int from, int to) {
  for (int z = from; z < to; ++z) put_u32_le(color_map[map_index(x, y, z)]);
}

void encode_column(int x, int y) {
  int air_start = 0;
  for (;;) {
    int s = air_start;
    while (s < MAP_HEIGHT && !solid_map[map_index(x, y, s)]) ++s;
    int t = s;
    while (t < MAP_HEIGHT && is_surface_voxel(x, y, t)) ++t;
    int b = t;
    while (b < MAP_HEIGHT && hidden_solid(x, y, b)) ++b;
    int d = b;
    while (d < MAP_HEIGHT && is_surface_voxel(x, y, d)) ++d;
    const int next = d == MAP_HEIGHT ? b : d;
    const int bottom_count = d == MAP_HEIGHT ? 0 : d - b;
    put_byte(next == MAP_HEIGHT ? 0 : (t - s) + bottom_count + 1);
    put_byte(s);
    put_byte((t - 1) & 0xff);
    put_byte(air_start);
    write_colours(x, y, s, t);
    write_colours(x, y, b, b + bottom_count);
    if (next == MAP_HEIGHT) return;
    air_start = next;
  }
}

}  // namespace

int is_surface_voxel(int x, int y, int z) {
  if (!solid_map[map_index(x, y, z)]) return 0;
  const bool covered = solid_at(x - 1, y, z) && solid_at(x + 1, y, z) && solid_at(x, y - 1, z) &&
                       solid_at(x, y + 1, z) && solid_at(x, y, z - 1) && solid_at(x, y, z + 1);
  return covered ? 0 : 1;
}

void write_u32_le(FILE* stream, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) std::fputc(static_cast<int>((value >> shift) & 0xff), stream);
}

bool write_vxl(const char* file_name, int* reason) {
  // Opened before anything else, so that a file that cannot be written leaves
  // the map as it was.
  int error = open_output_file(&out_file, file_name);
  if (error == 0) {
    reverse_columns();
    out_used = 0;
    out_error = 0;
    for (int y = 0; y < MAP_SIZE_Y && out_error == 0; ++y)
      for (int x = 0; x < MAP_SIZE_X; ++x) encode_column(x, y);
    flush_out_buffer();
    error = out_error != 0 ? out_error : finish_output_file(&out_file);
  }
  if (reason) *reason = error;
  return error == 0;
}
