// Binary glTF 2.0: the map's mesh as 16 x 16 chunks of 32 x 32 columns, one
// node each so that viewers can cull them. glTF is +Y up: a glTF point
// (X, Y, Z) is the map's (x, z, y), one unit a voxel. Seen from above, the
// model lies as the top view draws the map (x to the right, y down).
#include <algorithm>
#include <bit>
#include <cstring>
#include <sstream>
#include <string>

#include "export/export.h"
#include "zorv/mesh.hpp"

namespace zorv {

namespace {

constexpr int CHUNK_SIDE = 32;
constexpr int CHUNKS_X = MAP_SIZE_X / CHUNK_SIDE, CHUNKS_Y = MAP_SIZE_Y / CHUNK_SIDE;
constexpr uint32_t GLB_MAGIC = 0x46546c67, GLB_VERSION = 2, JSON_CHUNK = 0x4e4f534a, BIN_CHUNK = 0x004e4942;
constexpr int FLOAT = 5126, UNSIGNED_BYTE = 5121, UNSIGNED_SHORT = 5123, UNSIGNED_INT = 5125;
constexpr int ARRAY_BUFFER = 34962, ELEMENT_ARRAY_BUFFER = 34963;

// A chunk's mesh swapped into glTF's axes.
struct ChunkBuffers {
  std::string name;
  std::vector<float> positions, normals;
  std::vector<uint8_t> colours;
  std::vector<uint32_t> indices;
  float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
};

// Darkens each corner's red, green and blue and leaves its alpha alone. With 2 occluding voxels a
// value of 200 becomes (200 * 65 + 50) / 100 = 130, the 50 rounding to nearest. A mesh with an
// empty occlusion list passes through unchanged, so export_glb can call this for every chunk.
void bake_occlusion(Mesh& mesh) {
  constexpr int KEPT_PERCENT[4] = {100, 80, 65, 50};
  for (size_t v = 0; v < mesh.occlusion.size(); ++v)
    for (int channel = 0; channel < 3; ++channel) {
      uint8_t& value = mesh.colours[4 * v + size_t(channel)];
      value = uint8_t((value * KEPT_PERCENT[mesh.occlusion[v] & 3] + 50) / 100);
    }
}

// Swapping y and z mirrors the mesh, so each triangle turns the other way
// round to stay counter-clockwise seen from outside, as glTF wants.
ChunkBuffers to_gltf_axes(Mesh mesh, std::string name) {
  ChunkBuffers chunk;
  chunk.name = std::move(name);
  for (size_t v = 0; v < mesh.vertex_count(); ++v) {
    std::swap(mesh.positions[3 * v + 1], mesh.positions[3 * v + 2]);
    std::swap(mesh.normals[3 * v + 1], mesh.normals[3 * v + 2]);
    for (int axis = 0; axis < 3; ++axis) {
      const float p = mesh.positions[3 * v + axis];
      // The first vertex starts the box; starting from 0 would stretch the box of a chunk at x =
      // 480 back to the origin. It is taken after the swap, so it is in glTF's axes.
      chunk.low[axis] = v == 0 ? p : std::min(chunk.low[axis], p);
      chunk.high[axis] = v == 0 ? p : std::max(chunk.high[axis], p);
    }
  }
  for (size_t t = 0; t < mesh.triangle_count(); ++t) std::swap(mesh.indices[3 * t + 1], mesh.indices[3 * t + 2]);
  chunk.positions = std::move(mesh.positions);
  chunk.normals = std::move(mesh.normals);
  chunk.colours = std::move(mesh.colours);
  chunk.indices = std::move(mesh.indices);
  return chunk;
}

// Nine significant digits are enough to read the same float back, so the bounds written in the
// JSON match the positions in the binary buffer.
std::string number(float value) {
  std::ostringstream text;
  text.precision(9);
  text << value;
  return text.str();
}

// Collects the binary buffer and, beside it, the JSON of each list as text. The counters give the
// next entry's index and, while 0, tell that no comma is due. Call add_chunk for each mesh, then
// glb to join the parts.
class GltfBuilder {
 public:
  // A buffer view of bytes, started on a four-byte boundary; its index.
  int view(const void* data, size_t size, int target) {
    while (bin_.size() % 4) bin_.push_back(0);
    // Taken after the padding, so byteOffset points at the data: a view that follows 6 bytes
    // starts at 8. The padding counts in neither view's byteLength.
    const size_t offset = bin_.size();
    bin_.insert(bin_.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    views_ << (view_count_ ? "," : "") << "{\"buffer\":0,\"byteOffset\":" << offset << ",\"byteLength\":" << size
           << ",\"target\":" << target << "}";
    return view_count_++;
  }

  // Describes a view from its first byte, since no byteOffset is written. bounds is finished JSON
  // that must bring its own leading comma. normalized makes a reader map bytes 0..255 to 0..1, as
  // COLOR_0 needs.
  int accessor(int view, int component, size_t count, const char* type, bool normalized = false,
               const std::string& bounds = "") {
    accessors_ << (accessor_count_ ? "," : "") << "{\"bufferView\":" << view << ",\"componentType\":" << component
               << ",\"count\":" << count << ",\"type\":\"" << type << "\"" << (normalized ? ",\"normalized\":true" : "")
               << bounds << "}";
    return accessor_count_++;
  }

  void add_chunk(const ChunkBuffers& chunk) {
    const size_t vertices = chunk.positions.size() / 3;
    std::string bounds = ",\"min\":[" + number(chunk.low[0]) + "," + number(chunk.low[1]) + "," + number(chunk.low[2]) +
                         "],\"max\":[" + number(chunk.high[0]) + "," + number(chunk.high[1]) + "," +
                         number(chunk.high[2]) + "]";
    const int position = accessor(view(chunk.positions.data(), chunk.positions.size() * 4, ARRAY_BUFFER), FLOAT,
                                  vertices, "VEC3", false, bounds);
    const int normal =
        accessor(view(chunk.normals.data(), chunk.normals.size() * 4, ARRAY_BUFFER), FLOAT, vertices, "VEC3");
    const int colour =
        accessor(view(chunk.colours.data(), chunk.colours.size(), ARRAY_BUFFER), UNSIGNED_BYTE, vertices, "VEC4", true);
    int indices;
    if (vertices <= 65536) {  // two bytes an index where they fit
      std::vector<uint16_t> narrow(chunk.indices.begin(), chunk.indices.end());
      indices = accessor(view(narrow.data(), narrow.size() * 2, ELEMENT_ARRAY_BUFFER), UNSIGNED_SHORT, narrow.size(),
                         "SCALAR");
    } else {
      indices = accessor(view(chunk.indices.data(), chunk.indices.size() * 4, ELEMENT_ARRAY_BUFFER), UNSIGNED_INT,
                         chunk.indices.size(), "SCALAR");
    }
    meshes_ << (mesh_count_ ? "," : "") << "{\"name\":\"" << chunk.name << "\",\"primitives\":[{\"attributes\":{"
            << "\"POSITION\":" << position << ",\"NORMAL\":" << normal << ",\"COLOR_0\":" << colour
            << "},\"indices\":" << indices << ",\"material\":0}]}";
    // The leading comma is unconditional because glb writes the root node ahead of this list. That
    // root is node 0, so mesh 2 belongs to node 3, the number added to the root's children.
    nodes_ << ",{\"name\":\"" << chunk.name << "\",\"mesh\":" << mesh_count_ << "}";
    children_ << (mesh_count_ ? "," : "") << mesh_count_ + 1;
    ++mesh_count_;
  }

  size_t binary_size() const { return bin_.size(); }

  // The file, or nothing when it would be larger than most_bytes.
  std::vector<uint8_t> glb(uint64_t most_bytes) {
    while (bin_.size() % 4) bin_.push_back(0);
    std::ostringstream json;
    json << "{\"asset\":{\"version\":\"2.0\",\"generator\":\"zorvtool\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
         << "\"nodes\":[{\"name\":\"map\"" << (mesh_count_ ? ",\"children\":[" + children_.str() + "]" : "") << "}"
         << nodes_.str() << "]";
    // With no chunks these lists are left out, as glTF allows no empty arrays, and the file is the
    // root node alone. byteLength is right because bin_ was padded before this.
    if (mesh_count_) {
      json << ",\"materials\":[{\"name\":\"voxel\",\"pbrMetallicRoughness\":{\"metallicFactor\":0,"
           << "\"roughnessFactor\":1}}],\"meshes\":[" << meshes_.str() << "],\"accessors\":[" << accessors_.str()
           << "],\"bufferViews\":[" << views_.str() << "],\"buffers\":[{\"byteLength\":" << bin_.size() << "}]";
    }
    json << "}";
    std::string text = json.str();
    while (text.size() % 4) text.push_back(' ');
    std::vector<uint8_t> out;
    const bool has_bin = mesh_count_ > 0;
    // 12 bytes of file header and 8 of header per chunk: 1000 bytes of JSON and 4000 of binary
    // data make 5028.
    const size_t total = 12 + 8 + text.size() + (has_bin ? 8 + bin_.size() : 0);
    // Checked before the casts to 32 bits, which keep the lengths intact under the default limit.
    // A real file is never empty, so an empty result can stand for too large.
    if (total > most_bytes) return out;
    put32(out, GLB_MAGIC), put32(out, GLB_VERSION), put32(out, uint32_t(total));
    put32(out, uint32_t(text.size())), put32(out, JSON_CHUNK);
    out.insert(out.end(), text.begin(), text.end());
    if (has_bin) {
      put32(out, uint32_t(bin_.size())), put32(out, BIN_CHUNK);
      out.insert(out.end(), bin_.begin(), bin_.end());
    }
    return out;
  }

 private:
  static void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
  }

  std::vector<uint8_t> bin_;
  std::ostringstream views_, accessors_, meshes_, nodes_, children_;
  int view_count_ = 0, accessor_count_ = 0, mesh_count_ = 0;
};

}  // namespace

GlbExport export_glb(const Map& map, const GlbOptions& options) {
  // view copies floats and indices just as they lie in memory, so the machine's byte order becomes
  // the file's.
  static_assert(std::endian::native == std::endian::little, "glTF buffers are little-endian");
  GltfBuilder builder;
  GlbExport result;
  for (int cy = 0; cy < CHUNKS_Y; ++cy)
    for (int cx = 0; cx < CHUNKS_X; ++cx) {
      MeshOptions mesh_options;
      mesh_options.region = {cx * CHUNK_SIDE, cy * CHUNK_SIDE, (cx + 1) * CHUNK_SIDE, (cy + 1) * CHUNK_SIDE};
      mesh_options.merge = options.merge;
      mesh_options.threads = options.threads;
      mesh_options.ambient_occlusion = options.ambient_occlusion;
      Mesh mesh = mesh_map(map, mesh_options);
      // Must come before to_gltf_axes, which moves on the colours but not the occlusion.
      bake_occlusion(mesh);
      // Counted before the test below, so the totals cover the whole map even when chunks are
      // skipped. A chunk without triangles gets no node.
      result.faces += mesh.faces;
      result.triangles += mesh.triangle_count();
      // Past the limit the rest is only counted, for the message.
      if (mesh.indices.empty() || builder.binary_size() > options.most_bytes) continue;
      builder.add_chunk(to_gltf_axes(std::move(mesh), "chunk " + std::to_string(cx) + " " + std::to_string(cy)));
    }
  // glb tests the limit again with the JSON and headers included; the loop looked at the binary
  // data alone.
  result.bytes = builder.glb(options.most_bytes);
  result.too_large = result.bytes.empty();
  return result;
}

}  // namespace zorv
