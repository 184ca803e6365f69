/*
 * Packs map columns into 64-bit masks, one bit per voxel, and derives from them which voxels show
 * a face in each of six directions. The constructor fills the solid masks of the region and its
 * border first, because the second pass reads neighbouring columns through neighbour_mask. Both
 * passes hand out work by x, and each x writes only its own entries. Afterwards the tables are
 * only read.
 */
#include "mesh/region_voxels.h"

#include <algorithm>

#include "threads/worker_threads.h"

namespace zorv {

std::uint64_t column_solid_mask(const Map& map, int x, int y) {
  std::uint64_t mask = 0;
  // Widened before the shift, since an int has no room for the bits of the higher layers.
  for (int z = 0; z < MAP_HEIGHT; ++z) mask |= std::uint64_t{map.solid(x, y, z)} << z;
  return mask;
}

std::uint32_t face_colour(const Map& map, int x, int y, int z) { return map.colour(x, y, z) & 0xffffffu; }

// The upper bounds are clamped from the clipped lower ones, so x0 <= x1 and y0 <= y1 hold: x from
// 10 to 4 becomes 10 to 10, an empty region.
MeshRegion clipped_region(const MeshRegion& region) {
  MeshRegion clipped;
  clipped.x0 = std::clamp(region.x0, 0, MAP_SIZE_X);
  clipped.y0 = std::clamp(region.y0, 0, MAP_SIZE_Y);
  clipped.x1 = std::clamp(region.x1, clipped.x0, MAP_SIZE_X);
  clipped.y1 = std::clamp(region.y1, clipped.y0, MAP_SIZE_Y);
  return clipped;
}

RegionVoxels::RegionVoxels(const Map& map, const MeshRegion& region)
    : map_(map),
      region_(region),
      x0_(std::max(region.x0 - 1, 0)),
      y0_(std::max(region.y0 - 1, 0)),
      x1_(std::min(region.x1 + 1, MAP_SIZE_X)),
      y1_(std::min(region.y1 + 1, MAP_SIZE_Y)) {
  const int width = std::max(x1_ - x0_, 0), depth = std::max(y1_ - y0_, 0);
  masks_.resize(std::size_t(width) * std::size_t(depth));
  for_each_index(width, [&](int column) {
    const int x = x0_ + column;
    for (int y = y0_; y < y1_; ++y)
      masks_[std::size_t(x - x0_) * std::size_t(depth) + std::size_t(y - y0_)] = column_solid_mask(map, x, y);
  });
  const int region_depth = region.y1 - region.y0;
  exposed_.resize(std::size_t(region.x1 - region.x0) * std::size_t(region_depth) * 6);
  for_each_index(region.x1 - region.x0, [&](int column) {
    const int x = region.x0 + column;
    for (int y = region.y0; y < region.y1; ++y) {
      const std::uint64_t solid = neighbour_mask(x, y);
      std::uint64_t* faces = &exposed_[(std::size_t(x - region.x0) * std::size_t(region_depth) + std::size_t(y - region.y0)) * 6];
      faces[0] = solid & ~neighbour_mask(x + 1, y);
      faces[1] = solid & ~neighbour_mask(x - 1, y);
      faces[2] = solid & ~neighbour_mask(x, y + 1);
      faces[3] = solid & ~neighbour_mask(x, y - 1);
      // Each shift brings the neighbour's bit onto the voxel's own: for solid 0110, +z gives 0110
      // & ~0011 = 0100, and -z gives 0110 & ~1101 = 0010. The 1 put in at the bottom hides the
      // lowest face; the 0 above the top layer leaves its face open.
      faces[4] = solid & ~(solid >> 1);
      faces[5] = solid & ~((solid << 1) | 1);
    }
  });
}

// Beyond the map's sides every voxel counts as solid.
std::uint64_t RegionVoxels::neighbour_mask(int x, int y) const {
  if (x < 0 || x >= MAP_SIZE_X || y < 0 || y >= MAP_SIZE_Y) return ~std::uint64_t{0};
  return masks_[std::size_t(x - x0_) * std::size_t(y1_ - y0_) + std::size_t(y - y0_)];
}

}  // namespace zorv
