// The voxels a mesh of a region reads: the region's columns and a border of
// one column around it, as per-column solid masks. Every read of the map goes
// through column_solid_mask and face_colour, so the mesher follows whatever
// form the map keeps its voxels in.
#pragma once

#include <cstdint>
#include <vector>

#include "zorv/mesh.hpp"

namespace zorv {

// Bit z set when voxel (x, y, z) is solid.
std::uint64_t column_solid_mask(const Map& map, int x, int y);
// The colour of a solid voxel as 0xRRGGBB.
std::uint32_t face_colour(const Map& map, int x, int y, int z);

// The region clipped to the map.
MeshRegion clipped_region(const MeshRegion& region);

class RegionVoxels {
 public:
  RegionVoxels(const Map& map, const MeshRegion& region);

  const Map& map() const { return map_; }
  // A solid voxel inside the map; anything outside it is not.
  bool solid(int x, int y, int z) const {
    if (z < 0 || z >= MAP_HEIGHT || x < x0_ || x >= x1_ || y < y0_ || y >= y1_) return false;
    return (masks_[std::size_t(x - x0_) * std::size_t(y1_ - y0_) + std::size_t(y - y0_)] >> z) & 1;
  }
  // The voxels of a column of the region with an exposed face in a direction
  // (0..5: +x, -x, +y, -y, +z, -z): towards air inside the map or the open
  // sky above the top layer. The map's sides and bottom hide faces: nothing
  // is stored beyond them.
  std::uint64_t exposed(int direction, int x, int y) const {
    return exposed_[(std::size_t(x - region_.x0) * std::size_t(region_.y1 - region_.y0) + std::size_t(y - region_.y0)) * 6 +
                    std::size_t(direction)];
  }

 private:
  std::uint64_t neighbour_mask(int x, int y) const;

  const Map& map_;
  MeshRegion region_;
  int x0_, y0_, x1_, y1_;  // the columns read: the region and its border, inside the map
  std::vector<std::uint64_t> masks_;
  std::vector<std::uint64_t> exposed_;  // six per column of the region
};

}  // namespace zorv
