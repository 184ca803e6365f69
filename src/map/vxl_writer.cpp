#include "map/map.h"

#include "map/vxl_encoder.h"
#include "output/output_file.h"

namespace {

bool solid_at(int x, int y, int z) {
  if (x < 0 || x >= MAP_SIZE_X || y < 0 || y >= MAP_SIZE_Y || z < 0 || z >= MAP_HEIGHT) return true;
  return solid_map[map_index(x, y, z)] != 0;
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
  // Opened before anything else, so that a file that cannot be written costs
  // no encoding.
  // An encoder out of memory throws past it; the file then abandons itself.
  zorv::OutputFile out;
  std::error_code error = out.open(file_name);
  if (!error) {
    const VxlBytes bytes = encode_vxl_map();
    error = out.write(bytes.data.get(), bytes.size);
    if (!error) error = out.finish();
  }
  if (reason) *reason = error.value();
  return !error;
}
