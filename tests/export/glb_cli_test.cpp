// zorvtool export --format glb checked by tools that share nothing with it:
// the Khronos glTF validator and three.js's GLTFLoader (tools/gltf, installed
// by scripts/setup), and a count of exposed voxel faces made here from the
// file's bytes by a reader of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "export/export.h"
#include "maps.h"
#include "run_program.h"
#include "support/test_support.h"
#include "vxl/fixture.h"
#include "zorv/generator.hpp"
#include "zorv/mesh.hpp"

namespace {

// A map file's solid voxels, read straight from its spans: solid[x][y] has
// bit h set for the voxel h above the bottom.
std::vector<uint64_t> solid_columns_of_file(const std::vector<uint8_t>& file) {
  std::vector<uint64_t> solid(512 * 512, 0);
  size_t at = 0;
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x)
      for (;;) {
        const int n = file.at(at), top = file.at(at + 1), last_top_colour = file.at(at + 2);
        const int solid_end = n == 0 ? 64 : file.at(at + 4 * size_t(n) + 3);  // the next span's air start
        for (int file_z = top; file_z < solid_end; ++file_z) solid[size_t(x) * 512 + size_t(y)] |= 1ull << (63 - file_z);
        if (n == 0) {
          at += 4 + 4 * size_t((last_top_colour + 1 - top) & 0xff);
          break;
        }
        at += 4 * size_t(n);
      }
  return solid;
}

struct FaceCount {
  uint64_t faces = 0;
  std::array<float, 3> low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};  // glTF axes: x, height, y
};

// Faces towards air inside the map or the sky above the top layer.
FaceCount count_exposed_faces(const std::vector<uint64_t>& solid) {
  auto is_solid = [&](int x, int y, int h) { return (solid[size_t(x) * 512 + size_t(y)] >> h) & 1; };
  FaceCount count;
  auto add_corner = [&](int x, int y, int h) {
    const std::array<float, 3> p = {float(x), float(h), float(y)};
    for (int axis = 0; axis < 3; ++axis) {
      count.low[axis] = std::min(count.low[axis], p[axis]);
      count.high[axis] = std::max(count.high[axis], p[axis]);
    }
  };
  for (int x = 0; x < 512; ++x)
    for (int y = 0; y < 512; ++y)
      for (int h = 0; h < 64; ++h) {
        if (!is_solid(x, y, h)) continue;
        const bool open[6] = {x + 1 < 512 && !is_solid(x + 1, y, h), x > 0 && !is_solid(x - 1, y, h),
                              y + 1 < 512 && !is_solid(x, y + 1, h), y > 0 && !is_solid(x, y - 1, h),
                              h == 63 || !is_solid(x, y, h + 1),     h > 0 && !is_solid(x, y, h - 1)};
        for (int face = 0; face < 6; ++face) {
          if (!open[face]) continue;
          ++count.faces;
          // The face's two opposite corners.
          const int axis = face / 2, side = face % 2 == 0 ? 1 : 0;
          std::array<int, 3> a = {x, y, h}, b = {x + 1, y + 1, h + 1};
          a[axis] += side;
          b[axis] = a[axis];
          add_corner(a[0], a[1], a[2]);
          add_corner(b[0], b[1], b[2]);
        }
      }
  return count;
}

std::string json_field(const std::string& json, const std::string& name) {
  const std::regex field("\"" + name + "\":(\\[[^\\]]*\\]|[^,}]*)");
  std::smatch match;
  return std::regex_search(json, match, field) ? match[1].str() : "?";
}

std::string triple(const std::array<float, 3>& v) {
  std::ostringstream text;
  text << '[' << v[0] << ',' << v[1] << ',' << v[2] << ']';
  return text.str();
}

class GlbExport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { dir_ = new TempDir; }
  static void TearDownTestSuite() { delete dir_; }
  static std::string path(const std::string& name) { return dir_->file(name); }
  static ProgramRun run(std::vector<std::string> words) { return run_program(words, dir_->path()); }

  static TempDir* dir_;
};
TempDir* GlbExport::dir_ = nullptr;

struct GlbCase {
  const char* name;
  std::vector<uint8_t> (*file)();
  bool occlusion = false;
};
void PrintTo(const GlbCase& c, std::ostream* os) { *os << c.name; }

class GlbOfMap : public GlbExport, public ::testing::WithParamInterface<GlbCase> {};

TEST_P(GlbOfMap, IsValidAndHoldsEveryExposedFace) {
  const std::vector<uint8_t> file = GetParam().file();
  const std::string map = path(std::string(GetParam().name) + ".vxl"), glb = path(std::string(GetParam().name) + ".glb");
  write_bytes(map, file);
  std::vector<std::string> words = {ZORVTOOL_PATH, "export", map, "-o", glb};
  if (GetParam().occlusion) words.push_back("--occlusion");
  const ProgramRun exported = run(words);
  ASSERT_EQ(exported.status, 0) << exported.err;

  const ProgramRun checked = run({"node", GLTF_TOOLS "/check_glb.mjs", glb});
  ASSERT_EQ(checked.status, 0) << checked.err;
  const std::string& report = checked.out;
  EXPECT_EQ(json_field(report, "errors"), "0") << report;
  EXPECT_EQ(json_field(report, "warnings"), "0") << report;

  const FaceCount expected = count_exposed_faces(solid_columns_of_file(file));
  EXPECT_NE(exported.out.find(std::to_string(expected.faces) + " exposed voxel faces"), std::string::npos)
      << exported.out;
  // The triangles three.js loads are the library's mesh of the same map, in chunks.
  VxlMap decoded;
  VxlFault fault;
  ASSERT_TRUE(vxl_decode(file.data(), file.size(), 512, 512, decoded, fault));
  const Map library_map = map_of_vxl(decoded);
  uint64_t triangles = 0;
  for (int x0 = 0; x0 < 512; x0 += 32)
    for (int y0 = 0; y0 < 512; y0 += 32) {
      MeshOptions options;
      options.region = {x0, y0, x0 + 32, y0 + 32};
      options.ambient_occlusion = GetParam().occlusion;
      triangles += mesh_map(library_map, options).triangle_count();
    }
  EXPECT_EQ(json_field(report, "triangles"), std::to_string(triangles)) << report;
  if (expected.faces == 0) return;
  EXPECT_EQ(json_field(report, "min"), triple(expected.low)) << report;
  EXPECT_EQ(json_field(report, "max"), triple(expected.high)) << report;
}

std::vector<uint8_t> seed_one() { return vxl_encode(generated_map(1)); }
std::vector<uint8_t> fixture() {
  TempDir scratch;
  return write_fixture_file(scratch.file("fixture.vxl"));
}
std::vector<uint8_t> all_air() { return vxl_encode(vxl_empty_map(512, 512)); }

INSTANTIATE_TEST_SUITE_P(Maps, GlbOfMap,
                         ::testing::Values(GlbCase{"seed_one", seed_one}, GlbCase{"fixture", fixture},
                                           GlbCase{"fixture_with_occlusion", fixture, true},
                                           GlbCase{"all_air", all_air}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The map read back from its file meshes to the same buffers as the map the
// generator made: the file's colours of exposed voxels are the map's.
TEST(MapOfVxl, MeshesAsTheGeneratedMap) {
  const Map generated = generate(1);
  const Map read_back = map_of_vxl(generated_map(1));
  MeshOptions options;
  options.ambient_occlusion = true;
  const Mesh a = mesh_map(generated, options), b = mesh_map(read_back, options);
  EXPECT_EQ(a.faces, b.faces);
  EXPECT_TRUE(a.positions == b.positions);
  EXPECT_TRUE(a.colours == b.colours);
  EXPECT_TRUE(a.occlusion == b.occlusion);
  EXPECT_TRUE(a.indices == b.indices);
}

}  // namespace
