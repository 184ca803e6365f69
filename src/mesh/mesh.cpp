// Greedy meshing, one slice of one face direction at a time: the slice's
// exposed faces as keys (colour and corner occlusion), grown into rectangles
// of equal keys, first along a row, then over the rows below.
#include <atomic>
#include <array>
#include <bit>
#include <cstddef>
#include <new>
#include <utility>

#include "threads/worker_threads.h"
#include "mesh/region_voxels.h"

namespace zorv {

namespace {

// Face directions +x, -x, +y, -y, +z, -z. For the normal's axis n the slice's
// axes are u and v with u x v along +n, so corners taken in the order
// (0, 0), (1, 0), (1, 1), (0, 1) of (u, v) turn counter-clockwise about +n.
// The index is RegionVoxels::exposed's direction.
struct Direction {
  int index, axis, sign, u, v;
};
constexpr std::array<Direction, 6> DIRECTIONS = {{
    {0, 0, 1, 1, 2}, {1, 0, -1, 1, 2}, {2, 1, 1, 2, 0}, {3, 1, -1, 2, 0}, {4, 2, 1, 0, 1}, {5, 2, -1, 0, 1},
}};

// A face's key: bit 40 marks a face, then its colour and its four corners'
// occlusion (two bits each, corners in the order above). 0 is no face.
constexpr std::uint64_t FACE = std::uint64_t{1} << 40;

std::uint64_t face_key(std::uint32_t rgb, unsigned occlusion) { return FACE | (std::uint64_t{rgb} << 8) | occlusion; }
unsigned corner_occlusion(std::uint64_t key, int corner) { return unsigned(key >> (2 * corner)) & 3u; }
std::uint32_t key_colour(std::uint64_t key) { return std::uint32_t(key >> 8) & 0xffffffu; }

// Faces whose corners differ in occlusion keep their own quad: a merged
// quad's corners would shade it otherwise.
bool mergeable(std::uint64_t key) {
  const unsigned occlusion = unsigned(key & 0xff);
  return occlusion == 0 || occlusion == 0x55 || occlusion == 0xaa || occlusion == 0xff;
}

struct Slice {
  Direction direction;
  int layer;  // the voxels' coordinate along the normal
};

class SliceMesher {
 public:
  SliceMesher(const RegionVoxels& voxels, const MeshRegion& region, const MeshOptions& options, const Slice& slice)
      : voxels_(voxels), options_(options), d_(slice.direction), layer_(slice.layer) {
    low_ = {region.x0, region.y0, 0};
    high_ = {region.x1, region.y1, MAP_HEIGHT};
    width_ = high_[d_.u] - low_[d_.u];
    height_ = high_[d_.v] - low_[d_.v];
  }

  Mesh run() {
    collect_keys();
    merge();
    return std::move(mesh_);
  }

 private:
  // The three-neighbour rule, in the layer in front of the face.
  unsigned occlusion_at(std::array<int, 3> front, int du, int dv) const {
    std::array<int, 3> side_u = front, side_v = front, corner = front;
    side_u[d_.u] += du;
    side_v[d_.v] += dv;
    corner[d_.u] += du;
    corner[d_.v] += dv;
    const bool a = voxels_.solid(side_u[0], side_u[1], side_u[2]);
    const bool b = voxels_.solid(side_v[0], side_v[1], side_v[2]);
    if (a && b) return 3;
    return unsigned(a) + unsigned(b) + unsigned(voxels_.solid(corner[0], corner[1], corner[2]));
  }

  unsigned face_occlusion(std::array<int, 3> front) const {
    if (!options_.ambient_occlusion) return 0;
    return occlusion_at(front, -1, -1) | occlusion_at(front, 1, -1) << 2 | occlusion_at(front, 1, 1) << 4 |
           occlusion_at(front, -1, 1) << 6;
  }

  // Only the slice's exposed voxels are visited: along z one bit of each
  // column, across x or y the set bits of the columns in the slice.
  void collect_keys() {
    keys_.assign(std::size_t(width_) * std::size_t(height_), 0);
    if (d_.axis == 2) {
      for (int j = 0; j < height_; ++j)
        for (int i = 0; i < width_; ++i) {
          const int x = low_[0] + i, y = low_[1] + j;
          if ((voxels_.exposed(d_.index, x, y) >> layer_) & 1) add_key(i, j, {x, y, layer_});
        }
      return;
    }
    // Across x the slice's columns run along u = y, across y along v = x; z is the other axis.
    const int columns = d_.axis == 0 ? width_ : height_;
    for (int c = 0; c < columns; ++c) {
      const int x = d_.axis == 0 ? layer_ : low_[0] + c, y = d_.axis == 0 ? low_[1] + c : layer_;
      for (std::uint64_t left = voxels_.exposed(d_.index, x, y); left; left &= left - 1) {
        const int z = std::countr_zero(left);
        if (d_.axis == 0) add_key(c, z, {x, y, z});
        else add_key(z, c, {x, y, z});
      }
    }
  }

  void add_key(int i, int j, std::array<int, 3> p) {
    std::array<int, 3> front = p;
    front[d_.axis] += d_.sign;
    keys_[std::size_t(j) * std::size_t(width_) + std::size_t(i)] =
        face_key(face_colour(voxels_.map(), p[0], p[1], p[2]), face_occlusion(front));
  }

  std::uint64_t key(int i, int j) const { return keys_[std::size_t(j) * std::size_t(width_) + std::size_t(i)]; }

  void merge() {
    for (int j = 0; j < height_; ++j)
      for (int i = 0; i < width_; ++i) {
        const std::uint64_t k = key(i, j);
        if (!k) continue;
        int w = 1, h = 1;
        if (options_.merge && mergeable(k)) {
          while (i + w < width_ && key(i + w, j) == k) ++w;
          while (j + h < height_ && row_matches(i, j + h, w, k)) ++h;
        }
        for (int jj = j; jj < j + h; ++jj)
          for (int ii = i; ii < i + w; ++ii) keys_[std::size_t(jj) * std::size_t(width_) + std::size_t(ii)] = 0;
        emit_quad(i, j, w, h, k);
        mesh_.faces += std::uint64_t(w) * std::uint64_t(h);
        i += w - 1;
      }
  }

  bool row_matches(int i, int j, int w, std::uint64_t k) const {
    for (int ii = i; ii < i + w; ++ii)
      if (key(ii, j) != k) return false;
    return true;
  }

  void emit_quad(int i, int j, int w, int h, std::uint64_t k) {
    const auto first = std::uint32_t(mesh_.vertex_count());
    constexpr int CORNER_U[4] = {0, 1, 1, 0}, CORNER_V[4] = {0, 0, 1, 1};
    const std::uint32_t rgb = key_colour(k);
    for (int corner = 0; corner < 4; ++corner) {
      std::array<float, 3> position{};
      position[d_.axis] = float(layer_ + (d_.sign > 0 ? 1 : 0));
      position[d_.u] = float(low_[d_.u] + i + CORNER_U[corner] * w);
      position[d_.v] = float(low_[d_.v] + j + CORNER_V[corner] * h);
      mesh_.positions.insert(mesh_.positions.end(), position.begin(), position.end());
      std::array<float, 3> normal{};
      normal[d_.axis] = float(d_.sign);
      mesh_.normals.insert(mesh_.normals.end(), normal.begin(), normal.end());
      mesh_.colours.insert(mesh_.colours.end(), {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 255});
      if (options_.ambient_occlusion) mesh_.occlusion.push_back(std::uint8_t(corner_occlusion(k, corner)));
    }
    // The diagonal between the corners of less occlusion, so that shading
    // runs evenly over the quad.
    const bool flip = corner_occlusion(k, 0) + corner_occlusion(k, 2) > corner_occlusion(k, 1) + corner_occlusion(k, 3);
    static constexpr std::uint32_t TRIANGLES[2][2][6] = {
        {{0, 1, 2, 0, 2, 3}, {0, 1, 3, 1, 2, 3}},   // counter-clockwise about +u x v
        {{0, 2, 1, 0, 3, 2}, {0, 3, 1, 1, 3, 2}}};  // about -(u x v)
    for (std::uint32_t corner : TRIANGLES[d_.sign > 0 ? 0 : 1][flip ? 1 : 0]) mesh_.indices.push_back(first + corner);
  }

  const RegionVoxels& voxels_;
  const MeshOptions& options_;
  Direction d_;
  int layer_;
  std::array<int, 3> low_{}, high_{};
  int width_ = 0, height_ = 0;
  std::vector<std::uint64_t> keys_;
  Mesh mesh_;
};

std::vector<Slice> slices_of(const MeshRegion& region) {
  const std::array<int, 3> low = {region.x0, region.y0, 0}, high = {region.x1, region.y1, MAP_HEIGHT};
  std::vector<Slice> slices;
  for (const Direction& direction : DIRECTIONS)
    for (int layer = low[direction.axis]; layer < high[direction.axis]; ++layer) slices.push_back({direction, layer});
  return slices;
}

// The slices' meshes one after another, in the slices' order.
void append(Mesh& whole, const Mesh& part) {
  const auto offset = std::uint32_t(whole.vertex_count());
  whole.positions.insert(whole.positions.end(), part.positions.begin(), part.positions.end());
  whole.normals.insert(whole.normals.end(), part.normals.begin(), part.normals.end());
  whole.colours.insert(whole.colours.end(), part.colours.begin(), part.colours.end());
  whole.occlusion.insert(whole.occlusion.end(), part.occlusion.begin(), part.occlusion.end());
  for (std::uint32_t index : part.indices) whole.indices.push_back(index + offset);
  whole.faces += part.faces;
}

void reserve_for(Mesh& whole, const std::vector<Mesh>& parts, bool occlusion) {
  std::size_t vertices = 0, indices = 0;
  for (const Mesh& part : parts) vertices += part.vertex_count(), indices += part.indices.size();
  whole.positions.reserve(3 * vertices);
  whole.normals.reserve(3 * vertices);
  whole.colours.reserve(4 * vertices);
  if (occlusion) whole.occlusion.reserve(vertices);
  whole.indices.reserve(indices);
}

}  // namespace

Mesh mesh_map(const Map& map, const MeshOptions& options) {
  const MeshRegion region = clipped_region(options.region);
  Mesh whole;
  if (region.x0 == region.x1 || region.y0 == region.y1) return whole;
  const WorkerThreads workers(options.threads);
  if (!workers) throw std::bad_alloc();
  const RegionVoxels voxels(map, region);
  const std::vector<Slice> slices = slices_of(region);
  std::vector<Mesh> parts(slices.size());
  // An exception may not leave a parallel loop: it is noted and thrown again
  // after it.
  std::atomic<bool> out_of_memory{false};
  for_each_index(static_cast<int>(slices.size()), [&](int s) {
    try {
      parts[s] = SliceMesher(voxels, region, options, slices[s]).run();
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    }
  });
  if (out_of_memory) throw std::bad_alloc();
  reserve_for(whole, parts, options.ambient_occlusion);
  for (Mesh& part : parts) {
    append(whole, part);
    part = Mesh{};
  }
  return whole;
}

}  // namespace zorv
