// A map as a triangle mesh for 3D programs: the exposed faces of its solid
// voxels, neighbouring faces of one direction and colour merged into larger
// quads. Positions are in map coordinates (x, y, and z up, one unit a voxel);
// a voxel (x, y, z) spans [x, x + 1] x [y, y + 1] x [z, z + 1].
#pragma once

#include <cstdint>
#include <vector>

#include "zorv/map.hpp"

namespace zorv {

// A rectangle of columns: x0 <= x < x1, y0 <= y < y1.
struct MeshRegion {
  int x0 = 0, y0 = 0;
  int x1 = MAP_SIZE_X, y1 = MAP_SIZE_Y;
};

struct MeshOptions {
  // The columns to mesh; it is clipped to the map. Faces towards columns
  // outside the region but inside the map are meshed as for the whole map,
  // so the meshes of regions that tile the map together make the map's mesh.
  MeshRegion region;
  // Per-vertex occlusion by the voxels around each corner (Mesh::occlusion).
  bool ambient_occlusion = false;
  // Off: one quad per exposed voxel face, as before merging.
  bool merge = true;
  // Worker threads, as for Options::threads; the mesh is the same for every count.
  int threads = 0;
};

struct Mesh {
  // Per vertex: x, y, z; a unit normal (nx, ny, nz); the colour as R, G, B, A
  // (A always 255).
  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<std::uint8_t> colours;
  // Per vertex with ambient_occlusion, else empty: how many of the three
  // voxels beside the corner, in front of its face, are solid (0 open .. 3
  // in a corner). A face's two side voxels both solid count as 3.
  std::vector<std::uint8_t> occlusion;
  // Three per triangle, counter-clockwise seen from the side the normal
  // points to (in the right-handed x, y, z above).
  std::vector<std::uint32_t> indices;
  // Exposed voxel faces meshed, before any merging.
  std::uint64_t faces = 0;

  std::size_t vertex_count() const { return positions.size() / 3; }
  std::size_t triangle_count() const { return indices.size() / 3; }
};

// Which faces are exposed: a solid voxel's face towards air inside the map,
// or towards the open sky above the top layer. Faces towards the map's four
// sides and below its bottom layer are never meshed: a map stores nothing
// beyond them. Deterministic: the same map and options give the same buffers,
// byte for byte. Throws std::bad_alloc when memory runs out.
Mesh mesh_map(const Map& map, const MeshOptions& options = {});

}  // namespace zorv
