/*
 * Builds small voxel scenes in the one map that test_map() hands out, meshes them with mesh_map
 * and checks the result. Four consecutive vertices are read as one quad, so the loops over quads
 * step by 4 and take the first vertex's normal for the whole quad. mesh.faces counts unit voxel
 * faces, merged or not, while vertex_count() / 4 is the number of quads. Hand-built scenes start
 * with empty_map(); the SeedOneMesh suite generates its map once, before its first test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/test_support.h"
#include "zorv/generator.hpp"
#include "zorv/mesh.hpp"

using namespace zorv;

namespace {

// The low three bytes are red, green and blue, so RED is meshed as 255, 0, 0. The top byte is not
// carried over: the one-voxel test expects 255 as the fourth byte, not 0x80.
constexpr uint32_t RED = 0x80ff0000u, BLUE = 0x800000ffu, GREY = 0x80808080u;

// Clears and returns the shared map, not a new one, so references from earlier calls see the wiped
// map too.
Map& empty_map() {
  test_map().clear();
  return test_map();
}

void fill_box(Map& map, int x0, int y0, int z0, int x1, int y1, int z1, uint32_t colour) {
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) map.fill_column(x, y, z0, z1, colour);
}

std::array<float, 3> corner_of(const Mesh& mesh, uint32_t vertex) {
  return {mesh.positions[3 * vertex], mesh.positions[3 * vertex + 1], mesh.positions[3 * vertex + 2]};
}

// Lowest x, y, z, then highest. A voxel at x spans x to x + 1, so one at (100, 200, 30) gives 100,
// 200, 30, 101, 201, 31. A mesh without vertices returns the start values.
std::array<float, 6> bounds_of(const Mesh& mesh) {
  std::array<float, 6> b = {1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
  for (size_t v = 0; v < mesh.vertex_count(); ++v)
    for (int axis = 0; axis < 3; ++axis) {
      b[axis] = std::min(b[axis], mesh.positions[3 * v + axis]);
      b[axis + 3] = std::max(b[axis + 3], mesh.positions[3 * v + axis]);
    }
  return b;
}

// Quads per normal direction, "+x" .. "-z".
std::map<std::string, int> quads_by_direction(const Mesh& mesh) {
  std::map<std::string, int> quads;
  for (size_t v = 0; v < mesh.vertex_count(); v += 4)
    for (int axis = 0; axis < 3; ++axis) {
      const float n = mesh.normals[3 * v + axis];
      // An axis-aligned normal has one component that is not 0, so a quad is counted once: y = -1
      // adds to "-y". A direction without quads gets no key, which lets the edge cases compare
      // whole maps.
      if (n != 0) ++quads[std::string(n > 0 ? "+" : "-") + char('x' + axis)];
    }
  return quads;
}

TEST(Mesh, OneVoxelInTheAirHasSixFaces) {
  Map& map = empty_map();
  map.fill_column(100, 200, 30, 30, RED);
  const Mesh mesh = mesh_map(map);
  EXPECT_EQ(mesh.faces, 6u);
  EXPECT_EQ(mesh.vertex_count(), 24u);
  EXPECT_EQ(mesh.triangle_count(), 12u);
  EXPECT_EQ(bounds_of(mesh), (std::array<float, 6>{100, 200, 30, 101, 201, 31}));
  for (size_t v = 0; v < mesh.vertex_count(); ++v)
    EXPECT_EQ(std::vector<uint8_t>(mesh.colours.begin() + 4 * v, mesh.colours.begin() + 4 * v + 4),
              (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_TRUE(mesh.occlusion.empty());
}

// The map's sides and underside store nothing beyond them: no faces there;
// the sky above the top layer is open.
struct EdgeCase {
  const char* name;
  int x, y, z;
  std::map<std::string, int> quads;
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class MeshEdges : public testing::TestWithParam<EdgeCase> {};

TEST_P(MeshEdges, FacesTowardsTheOutsideAreLeftOut) {
  const EdgeCase& c = GetParam();
  Map& map = empty_map();
  map.fill_column(c.x, c.y, c.z, c.z, GREY);
  EXPECT_EQ(quads_by_direction(mesh_map(map)), c.quads);
}

// x and y run to 511 and z to 63. The corner at (511, 511, 0) loses +x, +y and -z, while the voxel
// in layer 63 keeps +z because the sky counts as open.
INSTANTIATE_TEST_SUITE_P(
    Voxels, MeshEdges,
    testing::Values(
        EdgeCase{"bottom_corner_low", 0, 0, 0, {{"+x", 1}, {"+y", 1}, {"+z", 1}}},
        EdgeCase{"bottom_corner_high", 511, 511, 0, {{"-x", 1}, {"-y", 1}, {"+z", 1}}},
        EdgeCase{"top_layer", 7, 9, 63, {{"+x", 1}, {"-x", 1}, {"+y", 1}, {"-y", 1}, {"+z", 1}, {"-z", 1}}},
        EdgeCase{"side_x_high", 511, 40, 20, {{"-x", 1}, {"+y", 1}, {"-y", 1}, {"+z", 1}, {"-z", 1}}}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST(Mesh, ASlabOfOneColourBecomesOneQuadPerSide) {
  Map& map = empty_map();
  fill_box(map, 10, 20, 5, 13, 22, 5, RED);  // 4 x 3 x 1
  MeshOptions separate;
  separate.merge = false;
  const Mesh faces = mesh_map(map, separate);
  const Mesh merged = mesh_map(map);
  // Top and bottom have 4 x 3 faces each, the sides 4 and 3: 24 + 8 + 6 = 38 faces, thus 152
  // vertices unmerged and 24 merged.
  EXPECT_EQ(faces.faces, 2u * 12 + 2 * 4 + 2 * 3);
  EXPECT_EQ(faces.vertex_count(), 4 * faces.faces);
  EXPECT_EQ(merged.faces, faces.faces);
  EXPECT_EQ(merged.vertex_count(), 6u * 4);
  EXPECT_EQ(bounds_of(merged), bounds_of(faces));
}

TEST(Mesh, FacesOfOtherColoursStayApart) {
  Map& map = empty_map();
  fill_box(map, 10, 20, 5, 11, 23, 5, RED);
  fill_box(map, 12, 20, 5, 13, 23, 5, BLUE);  // two 2 x 4 halves side by side along x
  const std::map<std::string, int> quads = quads_by_direction(mesh_map(map));
  EXPECT_EQ(quads.at("+z"), 2);
  EXPECT_EQ(quads.at("-z"), 2);
  // The +y side is half RED and half BLUE, so it needs two quads; the +x side is BLUE throughout
  // and takes one.
  EXPECT_EQ(quads.at("+y"), 2);
  EXPECT_EQ(quads.at("+x"), 1);
}

TEST(Mesh, HiddenFacesBetweenSolidVoxelsAreNotMeshed) {
  Map& map = empty_map();
  fill_box(map, 50, 50, 10, 52, 52, 12, GREY);  // a 3 x 3 x 3 cube
  const Mesh mesh = mesh_map(map);
  EXPECT_EQ(mesh.faces, 6u * 9);
  EXPECT_EQ(mesh.vertex_count(), 6u * 4);
}

// Every triangle turns counter-clockwise about its normal, flipped diagonals included.
TEST(Mesh, TrianglesFaceTheirNormals) {
  Map& map = empty_map();
  fill_box(map, 30, 30, 0, 40, 40, 3, GREY);
  fill_box(map, 33, 33, 4, 34, 36, 6, RED);
  map.fill_column(38, 31, 4, 4, BLUE);
  MeshOptions options;
  options.ambient_occlusion = true;
  const Mesh mesh = mesh_map(map, options);
  ASSERT_GT(mesh.triangle_count(), 0u);
  for (size_t t = 0; t < mesh.triangle_count(); ++t) {
    const auto a = corner_of(mesh, mesh.indices[3 * t]), b = corner_of(mesh, mesh.indices[3 * t + 1]),
               c = corner_of(mesh, mesh.indices[3 * t + 2]);
    const std::array<float, 3> e1 = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2 = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    // The cross product of two edges points to the side from which a, b, c run counter-clockwise,
    // so its dot product with the normal must be positive. Zero fails as well, which catches
    // triangles without area.
    const std::array<float, 3> cross = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                        e1[0] * e2[1] - e1[1] * e2[0]};
    const uint32_t v = mesh.indices[3 * t];
    const float along = cross[0] * mesh.normals[3 * v] + cross[1] * mesh.normals[3 * v + 1] + cross[2] * mesh.normals[3 * v + 2];
    ASSERT_GT(along, 0) << "triangle " << t;
  }
}

// A voxel standing on a floor darkens the two corners of the floor face
// beside it that touch it; the face's far corners stay open.
TEST(Mesh, OcclusionFollowsTheThreeNeighbourRule) {
  Map& map = empty_map();
  fill_box(map, 100, 100, 0, 102, 102, 0, GREY);
  map.fill_column(101, 101, 1, 1, RED);
  MeshOptions options;
  options.ambient_occlusion = true;
  options.merge = false;
  const Mesh mesh = mesh_map(map, options);
  ASSERT_EQ(mesh.occlusion.size(), mesh.vertex_count());
  // The top face of floor voxel (100, 101, 0): its corners at x = 101 touch the voxel.
  bool found = false;
  for (size_t v = 0; v < mesh.vertex_count(); v += 4) {
    if (mesh.normals[3 * v + 2] != 1) continue;
    const auto b = corner_of(mesh, uint32_t(v));
    // Unmerged, each floor voxel has a top quad of its own, found here by its first vertex, the
    // corner of lowest x and y. Top faces lie at z + 1, hence 1 for floor layer 0.
    if (b[0] != 100 || b[1] != 101 || b[2] != 1) continue;
    found = true;
    for (int k = 0; k < 4; ++k) {
      const auto corner = corner_of(mesh, uint32_t(v + k));
      // The voxel over (101, 101) fills x from 101 to 102. Both corners at x = 101 have it as
      // their one solid neighbour and get 1, those at x = 100 get 0.
      EXPECT_EQ(mesh.occlusion[v + k], corner[0] == 101 ? 1 : 0) << "corner " << k;
    }
  }
  EXPECT_TRUE(found);
  // The floor's top corners under the voxel's diagonal neighbours: two sides solid count as 3.
  Map& walled = empty_map();
  fill_box(walled, 100, 100, 0, 102, 102, 0, GREY);
  walled.fill_column(101, 100, 1, 1, RED);
  walled.fill_column(100, 101, 1, 1, RED);
  const Mesh corner_mesh = mesh_map(walled, options);
  for (size_t v = 0; v < corner_mesh.vertex_count(); v += 4) {
    const auto b = corner_of(corner_mesh, uint32_t(v));
    if (corner_mesh.normals[3 * v + 2] == 1 && b[0] == 100 && b[1] == 100 && b[2] == 1) {
      EXPECT_EQ(corner_mesh.occlusion[v + 2], 3);  // corner (101, 101) between the two voxels
    }
  }
}

// Hashes each array by itself and joins the results, so bytes that move from the end of one array
// to the start of the next still change the digest. Floats are compared by their bytes: 0.0 and
// -0.0 differ.
std::string digest(const Mesh& mesh) {
  std::string all;
  auto add = [&](const void* data, size_t size) {
    all += sha256_of_bytes(static_cast<const uint8_t*>(data), size);
  };
  add(mesh.positions.data(), mesh.positions.size() * sizeof(float));
  add(mesh.normals.data(), mesh.normals.size() * sizeof(float));
  add(mesh.colours.data(), mesh.colours.size());
  add(mesh.occlusion.data(), mesh.occlusion.size());
  add(mesh.indices.data(), mesh.indices.size() * sizeof(uint32_t));
  return all;
}

class SeedOneMesh : public testing::Test {
 protected:
  // Runs once for the suite, so neither test may change the map.
  static void SetUpTestSuite() { generate_test_map(1); }
};

TEST_F(SeedOneMesh, TheSameBytesWithAnyThreadCount) {
  MeshOptions options;
  options.ambient_occlusion = true;
  options.threads = 1;
  const std::string one = digest(mesh_map(test_map(), options));
  for (int threads : {2, 5}) {
    options.threads = threads;
    EXPECT_EQ(digest(mesh_map(test_map(), options)), one) << threads << " threads";
  }
}

// Regions that tile the map mesh the same faces as the whole map, and
// unmerged, the very same quads.
TEST_F(SeedOneMesh, RegionsTogetherMakeTheWholeMap) {
  MeshOptions options;
  options.merge = false;
  const Mesh whole = mesh_map(test_map(), options);
  // A quad is its 4 corners of 3 floats in stored order. Multisets ignore the order of quads but
  // count repeats, so a quad meshed by two regions would show.
  std::multiset<std::array<float, 12>> whole_quads, region_quads;
  auto add_quads = [](const Mesh& mesh, std::multiset<std::array<float, 12>>& quads) {
    for (size_t v = 0; v < mesh.vertex_count(); v += 4) {
      std::array<float, 12> quad;
      std::copy_n(mesh.positions.begin() + long(3 * v), 12, quad.begin());
      quads.insert(quad);
    }
  };
  add_quads(whole, whole_quads);
  uint64_t faces = 0, merged_faces = 0;
  for (int x0 : {0, 200})
    for (int y0 : {0, 300}) {
      // The far ends are exclusive: 0 to 200 and 200 to 512 share no column.
      options.region = {x0, y0, x0 == 0 ? 200 : 512, y0 == 0 ? 300 : 600};  // the last ones clipped to the map
      options.merge = false;
      const Mesh part = mesh_map(test_map(), options);
      faces += part.faces;
      add_quads(part, region_quads);
      options.merge = true;
      // Merged quads can be cut at region borders, so only the count of unit faces is compared.
      merged_faces += mesh_map(test_map(), options).faces;
    }
  EXPECT_EQ(faces, whole.faces);
  EXPECT_EQ(merged_faces, whole.faces);
  EXPECT_TRUE(region_quads == whole_quads);
}

TEST(Mesh, AnEmptyOrOutsideRegionHasNoMesh) {
  Map& map = empty_map();
  map.fill_column(5, 5, 0, 10, GREY);
  MeshOptions options;
  for (const MeshRegion region : {MeshRegion{5, 5, 5, 9}, MeshRegion{600, 0, 700, 512}, MeshRegion{-20, -20, -1, 40}}) {
    options.region = region;
    EXPECT_EQ(mesh_map(map, options).vertex_count(), 0u);
  }
  options.region = {-20, -20, 6, 6};
  // Clipped to 0 to 5, the region still holds the column at (5, 5), 11 voxels high: 4 sides of 11
  // faces and one top, with no underside at z = 0. Its +x and +y faces count although those
  // neighbours lie outside the region.
  EXPECT_EQ(mesh_map(map, options).faces, 4u * 11 + 1);
}

}  // namespace
