// The .vox reader on scenes built here chunk by chunk: placement by the scene
// graph, the axes, and a table of bad files.
#include <gtest/gtest.h>

#include <cstring>

#include "export/export.h"
#include "maps.h"
#include "support/test_support.h"
#include "vxl/fixture.h"

using namespace zorv;

namespace {

// Collects chunks in file order and wraps them in the file header and the MAIN chunk when bytes()
// is called. Nothing is checked, so the bad files below can leave out chunks, misorder them or
// give them contents that contradict each other.
class VoxFile {
 public:
  VoxFile& chunk(const char* id, const std::vector<uint8_t>& content) {
    // The four id characters go in without a terminator. The content size and a children size of 0
    // follow, making a 12-byte chunk header.
    children_.insert(children_.end(), id, id + 4);
    put(children_, int32_t(content.size()));
    put(children_, 0);
    children_.insert(children_.end(), content.begin(), content.end());
    return *this;
  }
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out{'V', 'O', 'X', ' '};
    // The version number, then MAIN with no content of its own and every collected chunk as its
    // children. The first child therefore starts at byte 20: 8 bytes of file header and 12 of
    // MAIN's.
    put(out, 150);
    out.insert(out.end(), {'M', 'A', 'I', 'N'});
    put(out, 0);
    put(out, int32_t(children_.size()));
    out.insert(out.end(), children_.begin(), children_.end());
    return out;
  }
  static void put(std::vector<uint8_t>& out, int32_t value) {
    // Little-endian whatever the host's byte order. The cast to unsigned makes -1 come out as four
    // 0xff bytes.
    for (int k = 0; k < 4; ++k) out.push_back(uint8_t(uint32_t(value) >> (8 * k)));
  }

 private:
  std::vector<uint8_t> children_;
};

// Builds one chunk's content by chained calls. Counts are passed by the caller and not derived,
// which lets a bad file claim five voxels and hold one.
struct Content {
  std::vector<uint8_t> bytes;
  Content& i32(int32_t v) { return VoxFile::put(bytes, v), *this; }
  Content& text(const std::string& s) {
    // Strings in the format carry a length in front and no terminator.
    i32(int32_t(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  Content& voxel(int x, int y, int z, int i) {
    bytes.insert(bytes.end(), {uint8_t(x), uint8_t(y), uint8_t(z), uint8_t(i)});
    return *this;
  }
};

std::vector<uint8_t> size_chunk(int x, int y, int z) { return Content().i32(x).i32(y).i32(z).bytes; }

// One voxel of colour index 1 at the model's local (1, 2, 3).
std::vector<uint8_t> one_voxel() { return Content().i32(1).voxel(1, 2, 3, 1).bytes; }

std::vector<uint8_t> palette() {
  // 256 colours of four bytes each, opaque white unless set. The first entry belongs to colour
  // index 1, since index 0 means an empty voxel.
  std::vector<uint8_t> rgba(1024, 255);
  rgba[0] = 0x12, rgba[1] = 0x34, rgba[2] = 0x56;  // index 1
  return rgba;
}

// Content of an nTRN node: id, no attributes, child id, the reserved -1, layer 0 and one frame. An
// empty t or r leaves its key out of the frame's dictionary, and the pair count follows: 0 for the
// root, 2 for a translation with a rotation.
std::vector<uint8_t> transform(int id, int child, const std::string& t, const std::string& r = "") {
  Content c;
  c.i32(id).i32(0).i32(child).i32(-1).i32(0).i32(1);
  c.i32(int32_t(!t.empty()) + int32_t(!r.empty()));
  if (!t.empty()) c.text("_t").text(t);
  if (!r.empty()) c.text("_r").text(r);
  return c.bytes;
}

// Content of an nGRP node. The children are written as given, so a test can repeat an id, skip one
// or point back up the graph.
std::vector<uint8_t> group(int id, const std::vector<int>& children) {
  Content c;
  c.i32(id).i32(0).i32(int32_t(children.size()));
  for (int child : children) c.i32(child);
  return c.bytes;
}

// Content of an nSHP node with no attributes and a single model, numbered by the order of the SIZE
// and XYZI pairs in the file.
std::vector<uint8_t> shape(int id, int model) { return Content().i32(id).i32(0).i32(1).i32(model).i32(0).bytes; }

// One 8 x 8 x 8 model placed twice: at the origin, and at `second` ("x y z").
std::vector<uint8_t> two_models_of_8(const std::string& second) {
  // Transform 0 leads to group 1, whose transforms 2 and 4 lead to shapes 3 and 5. Both shapes
  // show model 0, so the scene has two boxes from one stored model.
  return VoxFile()
      .chunk("SIZE", size_chunk(8, 8, 8))
      .chunk("XYZI", one_voxel())
      .chunk("nTRN", transform(0, 1, ""))
      .chunk("nGRP", group(1, {2, 4}))
      .chunk("nTRN", transform(2, 3, "0 0 0"))
      .chunk("nSHP", shape(3, 0))
      .chunk("nTRN", transform(4, 5, second))
      .chunk("nSHP", shape(5, 0))
      .chunk("RGBA", palette())
      .bytes();
}

// Four models tiling 512 x 512 x 64, placed anywhere in the editor's space:
// the reader takes the box they span. Each holds one voxel at local (1, 2, 3).
// The group's children are the four models' transforms, 2, 4, 6 and 8.
VoxFile tiled_world(int offset_x, const std::string& rotation = "", const std::vector<int>& children = {2, 4, 6, 8}) {
  VoxFile file;
  for (int m = 0; m < 4; ++m) file.chunk("SIZE", size_chunk(256, 256, 64)).chunk("XYZI", one_voxel());
  file.chunk("nTRN", transform(0, 1, "")).chunk("nGRP", group(1, children));
  for (int m = 0; m < 4; ++m) {
    // A translation places the model's centre, hence the 128, half of 256. With offset_x 0, models
    // 0 and 2 span x 0..255 and models 1 and 3 span 256..511; m / 2 picks the y half in the same
    // way.
    const std::string t = std::to_string(offset_x + 128 + 256 * (m % 2)) + " " + std::to_string(-500 + 256 * (m / 2)) +
                          " " + std::to_string(1000);
    // Model m gets transform 2 + 2m and shape 3 + 2m, so model 3 hangs from node 8. Only that one
    // takes the rotation; a single rotated model must be enough for a refusal.
    file.chunk("nTRN", transform(2 + 2 * m, 3 + 2 * m, t, m == 3 ? rotation : "")).chunk("nSHP", shape(3 + 2 * m, m));
  }
  return file.chunk("RGBA", palette());
}

TEST(VoxReader, PlacesTiledModelsByTheirTranslationsAndMapsTheAxes) {
  zorv::VoxWorld world;
  VxlMap map;
  std::string error;
  ASSERT_TRUE(zorv::read_vox(tiled_world(-7000).bytes(), world, error)) << error;
  ASSERT_TRUE(zorv::map_from_vox(world, map, error)) << error;
  // Model 3 is the high-x, high-.vox-y quadrant: .vox (257, 258, 3) is map x
  // 257, y 511 - 258 = 253, file z 63 - 3 = 60.
  const int column = map.column_index(257, 253);
  // Comparing the whole column, not one bit, also shows that nothing else was put there.
  EXPECT_EQ(map.solid[column], 1ull << 60);
  // The low 24 bits are the palette's entry for index 1; the map's colour carries 0x80 in its top
  // byte.
  EXPECT_EQ(map.colour_at(column, 60), 0x80123456u);
  EXPECT_EQ(map.solid[map.column_index(1, 511 - 2)], 1ull << 60);  // model 0
  // One voxel per model. The total covers models 1 and 2, whose places are not looked up, and
  // would show a stray or doubled voxel.
  uint64_t voxels = 0;
  for (uint64_t solid : map.solid) voxels += uint64_t(std::popcount(solid));
  EXPECT_EQ(voxels, 4u);
}

TEST(VoxReader, ReadsItsOwnExportOfTheFixture) {
  const VxlMap& original = fixture_map();
  zorv::VoxWorld world;
  std::string error;
  ASSERT_TRUE(zorv::read_vox(zorv::export_vox(original, false).bytes, world, error)) << error;
  // Export and reader must agree on the scene's box: the full map comes back, not just the part
  // that holds voxels.
  EXPECT_EQ(world.size_x, 512);
  EXPECT_EQ(world.size_y, 512);
  EXPECT_EQ(world.size_z, 64);
}

struct BadVox {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* message;  // a part of the reader's or the import's message
};

std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t keep) {
  // Keep must not exceed the size, since resize would then add zero bytes instead of cutting.
  bytes.resize(keep);
  return bytes;
}

std::vector<BadVox> bad_files() {
  const std::vector<uint8_t> good = tiled_world(0).bytes();
  std::vector<uint8_t> not_main = good;
  // MAIN's id follows the 4-byte magic and the 4-byte version.
  std::memcpy(not_main.data() + 8, "MAIX", 4);
  // Cutting 100 bytes ends inside the palette, the last chunk; keeping 14 ends inside MAIN's
  // header at bytes 8 to 19. Boxes 8 wide centred 600 apart span 608, and 7 apart they share one
  // layer of 8 * 8 = 64 voxels. A quarter of the map is 256 * 256 * 64 = 4194304 voxels.
  return {
      {"not a vox file", {'P', 'K', 3, 4, 0, 0, 0, 0}, "not a .vox file"},
      {"first chunk is not MAIN", not_main, "not MAIN"},
      {"cut off inside a chunk", cut(good, good.size() - 100), "runs past the end"},
      {"cut off inside a header", cut(good, 14), "header is cut off"},
      {"one model is not a map",
       VoxFile().chunk("SIZE", size_chunk(256, 256, 64)).chunk("XYZI", one_voxel()).chunk("RGBA", palette()).bytes(),
       "the scene is 256 x 256 x 64 voxels, not a map's 512 x 512 x 64"},
      {"models too far apart", two_models_of_8("600 0 0"), "the scene is 608 x 8 x 8 voxels, more than a map's"},
      {"voxel outside its model",
       VoxFile().chunk("SIZE", size_chunk(2, 2, 2)).chunk("XYZI", one_voxel()).chunk("RGBA", palette()).bytes(),
       "voxel outside its size"},
      {"more voxels than the chunk holds",
       VoxFile().chunk("SIZE", size_chunk(8, 8, 8)).chunk("XYZI", Content().i32(5).voxel(1, 1, 1, 1).bytes).bytes(),
       "lists more voxels"},
      {"model larger than 256", VoxFile().chunk("SIZE", size_chunk(512, 8, 8)).bytes(), "size outside 1..256"},
      {"voxels without a size", VoxFile().chunk("XYZI", one_voxel()).bytes(), "does not follow a SIZE"},
      {"no model", VoxFile().chunk("RGBA", palette()).bytes(), "no model"},
      {"no palette", VoxFile().chunk("SIZE", size_chunk(8, 8, 8)).chunk("XYZI", one_voxel()).bytes(), "no palette"},
      {"rotated model", tiled_world(0, "17").bytes(), "rotates its model"},
      // 65536 columns of 64 voxels: a quarter of the map would be empty.
      {"three of the four quarters", tiled_world(0, "", {2, 4, 6}).bytes(),
       "the models do not fill the scene's box once: 4194304 voxels of the scene's box are in no model, the first "
       "at (256, 256, 0)"},
      {"a group placing one quarter twice", tiled_world(0, "", {2, 4, 6, 6}).bytes(),
       "the models do not fill the scene's box once: 4194304 voxels of the scene's box are in more than one model, "
       "the first at (0, 256, 0); 4194304 voxels of the scene's box are in no model, the first at (256, 256, 0)"},
      {"models overlapping by a voxel", two_models_of_8("7 0 0"),
       "64 voxels of the scene's box are in more than one model, the first at (7, 0, 0)"},
      // Counting every voxel of every box would take minutes here.
      {"thousands of full-size models piled in one place",
       VoxFile()
           .chunk("SIZE", size_chunk(256, 256, 64))
           .chunk("XYZI", Content().i32(0).bytes)
           .chunk("nTRN", transform(0, 1, ""))
           .chunk("nGRP", group(1, std::vector<int>(4000, 2)))
           .chunk("nTRN", transform(2, 3, "0 0 32"))
           .chunk("nSHP", shape(3, 0))
           .chunk("RGBA", palette())
           .bytes(),
       "4194304 voxels of the scene's box are in more than one model, the first at (0, 0, 0)"},
      {"translation not numbers",
       VoxFile()
           .chunk("SIZE", size_chunk(8, 8, 8))
           .chunk("XYZI", one_voxel())
           .chunk("nTRN", transform(0, 1, "1 2 x"))
           .chunk("nSHP", shape(1, 0))
           .chunk("RGBA", palette())
           .bytes(),
       "not three whole numbers"},
      {"missing node",
       VoxFile()
           .chunk("SIZE", size_chunk(8, 8, 8))
           .chunk("XYZI", one_voxel())
           .chunk("nTRN", transform(0, 9, "0 0 0"))
           .chunk("RGBA", palette())
           .bytes(),
       "missing node 9"},
      {"shape of a missing model",
       VoxFile()
           .chunk("SIZE", size_chunk(8, 8, 8))
           .chunk("XYZI", one_voxel())
           .chunk("nTRN", transform(0, 1, "0 0 0"))
           .chunk("nSHP", shape(1, 4))
           .chunk("RGBA", palette())
           .bytes(),
       "missing model 4"},
      {"a group naming the same child over and over",
       [] {
         VoxFile file;
         file.chunk("SIZE", size_chunk(8, 8, 8)).chunk("XYZI", one_voxel()).chunk("nTRN", transform(0, 1, ""));
         // Four levels of 64 children each would be 16 million shapes.
         for (int level = 1; level <= 4; ++level) file.chunk("nGRP", group(level, std::vector<int>(64, level + 1)));
         // Group 4's children all name node 5, this shape. The graph is complete and free of
         // loops, so the refusal has to come from the number of placements, 64 to the fourth
         // power.
         return file.chunk("nSHP", shape(5, 0)).chunk("RGBA", palette()).bytes();
       }(),
       "more models or voxels than a map can hold"},
      {"a loop in the scene",
       VoxFile()
           .chunk("SIZE", size_chunk(8, 8, 8))
           .chunk("XYZI", one_voxel())
           .chunk("nTRN", transform(0, 1, "0 0 0"))
           .chunk("nGRP", group(1, {0}))
           .chunk("RGBA", palette())
           .bytes(),
       "nested too deep"},
  };
}

class BadVoxFile : public ::testing::TestWithParam<BadVox> {};

TEST_P(BadVoxFile, IsRefusedWithAMessage) {
  zorv::VoxWorld world;
  VxlMap map;
  std::string error;
  // Some files are refused by the reader, others only when the scene is turned into a map. The
  // second step runs only on a scene that was read, so error holds the message of the step that
  // refused.
  const bool read = zorv::read_vox(GetParam().bytes, world, error);
  if (read) {
    EXPECT_FALSE(zorv::map_from_vox(world, map, error));
  }
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// The names pass through case_name because gtest takes no spaces in a test's name; they must also
// stay distinct from each other.
INSTANTIATE_TEST_SUITE_P(VoxReader, BadVoxFile, ::testing::ValuesIn(bad_files()),
                         [](const auto& info) { return case_name(info.param.name); });

}  // namespace
