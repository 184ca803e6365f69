// The voxel map every stage writes and the writer reads: 512 x 512 columns of
// 64 voxels, z = 0 at the bottom while the map is generated.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int MAP_SIZE_X = 512;
constexpr int MAP_SIZE_Y = 512;
constexpr int MAP_HEIGHT = 64;
constexpr int MAP_COLUMNS = MAP_SIZE_X * MAP_SIZE_Y;
constexpr int MAP_CELLS = MAP_COLUMNS * MAP_HEIGHT;

// Cell index shared by both arrays: columns follow each other with y fastest.
constexpr int map_index(int x, int y, int z) { return x * 32768 + y * 64 + z; }

extern uint8_t solid_map[MAP_CELLS];   // 1 solid, 0 air
extern uint32_t color_map[MAP_CELLS];  // 0xAARRGGBB

// Asks for huge pages under both arrays; call before the map is first touched.
void advise_map_memory();

// Sets voxels z0..z1 (inclusive) of column (x, y) to colour; colour 0 clears
// them to air. Coordinates outside the map are ignored or clipped.
void fill_column(int32_t x, int32_t y, int32_t z0, int32_t z1, uint32_t colour);

// 1 if the voxel is solid with at least one face neighbour inside the map that
// is air; neighbours outside the map count as solid.
int is_surface_voxel(int x, int y, int z);

// For stdio streams; the writer itself gathers its bytes in a buffer.
void write_u32_le(FILE* stream, uint32_t value);

// Writes the map as a VXL file, replacing any file of that name only once the
// whole map was written. The arrays are read, not reordered. Returns
// true when every byte reached the file; otherwise reason (if given) receives
// the errno value of the step that failed and nothing of the failed run is left
// behind, except in a target that had to be written in place (a link, pipe or
// device, or a file whose folder takes no temporary file).
bool write_vxl(const char* file_name, int* reason = nullptr);
