/*
 * Writes a voxel map as a .vox file and reads such files back into one dense box of colour
 * indices. The export goes over the map twice: gather selects the voxels and counts their colours,
 * then, once the colours are reduced to a palette, export_vox sorts the same voxels into models
 * and writes models, scene and palette inside one MAIN chunk. The reader first collects models,
 * palette and scene nodes from the chunks, then walks the scene to place the models, checks that
 * their boxes fill the span exactly, and copies the voxels last. Its models point into the input
 * bytes, which must stay unchanged until the read is over.
 */
#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cstring>
#include <map>
#include <unordered_map>

#include "export/export.h"

namespace zorv {

namespace {

constexpr int WORLD_X = 512, WORLD_Y = 512, WORLD_Z = VXL_HEIGHT;
constexpr int MODELS_X = WORLD_X / VOX_MODEL_SIDE, MODELS_Y = WORLD_Y / VOX_MODEL_SIDE;
constexpr int MAX_PALETTE = 255;  // index 0 means "no voxel"
constexpr int32_t VOX_VERSION = 150;

// ---- writing

class ChunkWriter {
 public:
  std::vector<uint8_t> bytes;

  void u8(uint8_t value) { bytes.push_back(value); }
  // Lowest byte first, through uint32_t so that negative values shift as plain bits: 150 is
  // written as 96 00 00 00 in hex.
  void i32(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(v >> shift));
  }
  // Copies exactly four characters without the closing zero, so an id must have at least four.
  void tag(const char* id) { bytes.insert(bytes.end(), id, id + 4); }
  void text(const std::string& s) {
    i32(int32_t(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  void dict(const std::vector<std::pair<std::string, std::string>>& entries) {
    i32(int32_t(entries.size()));
    for (const auto& [key, value] : entries) text(key), text(value);
  }
  // Starts a chunk without children; end_chunk fills in its content size.
  size_t begin_chunk(const char* id) {
    tag(id);
    // The two zeros hold the places of the content size and the children size. The position is
    // kept as an offset, because a pointer would go stale when the vector grows.
    const size_t at = bytes.size();
    i32(0);
    i32(0);
    return at;
  }
  // The content starts 8 bytes after the size field, past both sizes: a SIZE chunk with three
  // integers gets 12.
  void end_chunk(size_t at) { patch(at, bytes.size() - at - 8); }
  void patch(size_t at, size_t value) {
    for (int k = 0; k < 4; ++k) bytes[at + size_t(k)] = static_cast<uint8_t>(uint32_t(value) >> (8 * k));
  }
};

struct Model {
  std::vector<uint8_t> xyzi;  // x, y, z, colour index per voxel
};

// The model a .vox column belongs to, with the columns of each model in one quadrant.
int model_of(int vox_x, int vox_y) { return (vox_y / VOX_MODEL_SIDE) * MODELS_X + vox_x / VOX_MODEL_SIDE; }

// The colours every exported voxel shows, counted, and the voxels as (column, z) masks.
struct ExportedVoxels {
  // Indexed by the map's column_index; bit z stands for the voxel at height z.
  std::vector<uint64_t> mask;  // per column, the voxels to export
  std::vector<ColourCount> counts;
  std::unordered_map<uint32_t, uint32_t> slot;  // rgb -> its place in counts
};

// A new colour takes the next place in counts and its entry is pushed at once, so the places
// stored in slot always match the vector.
void count_colour(ExportedVoxels& voxels, uint32_t rgb, uint64_t count) {
  const auto [at, fresh] = voxels.slot.try_emplace(rgb, uint32_t(voxels.counts.size()));
  if (fresh) voxels.counts.push_back({rgb, 0});
  voxels.counts[at->second].count += count;
}

// Runs of voxels sharing a colour are counted together: a hidden run takes one colour.
template <typename Visit>
void for_each_exported(const VxlMap& map, int column, uint64_t mask, Visit visit) {
  // Takes the lowest set bit and clears it, so voxels come in rising z: the mask 1010 in binary
  // visits 1, then 3. An empty mask makes no call.
  for (uint64_t left = mask; left;) {
    const int z = std::countr_zero(left);
    left &= left - 1;
    // Dropping the top byte leaves a 24-bit value, which export_vox needs to index its colour
    // table.
    visit(z, vxl_filled_colour(map, column, z) & 0xffffff);
  }
}

// Counts run by run to save map lookups: colours A, A, B in a column make two calls, A with 2 and
// B with 1. The colours must be read just as in the export's second pass, or a voxel could meet a
// colour that has no palette entry.
ExportedVoxels gather(const VxlMap& map, bool surface_only) {
  ExportedVoxels voxels;
  voxels.mask.resize(size_t(map.columns()));
  for (int y = 0; y < map.size_y; ++y)
    for (int x = 0; x < map.size_x; ++x) {
      const int column = map.column_index(x, y);
      voxels.mask[column] = surface_only ? vxl_exposed_voxels(map, x, y) : map.solid[column];
      uint32_t run_colour = 0;
      uint64_t run = 0;
      for_each_exported(map, column, voxels.mask[column], [&](int, uint32_t rgb) {
        // A run of 0 means that no colour has been seen yet, so the starting value of run_colour
        // is not counted as black.
        if (run && rgb != run_colour) count_colour(voxels, run_colour, run), run = 0;
        run_colour = rgb;
        ++run;
      });
      // The last run of a column has no change of colour after it and is counted here.
      if (run) count_colour(voxels, run_colour, run);
    }
  return voxels;
}

// The order of the models is their numbering: write_scene refers to them by position. A model
// without voxels is written too, so that the boxes still cover the whole world, which
// boxes_fill_their_span asks for on reading.
void write_models(ChunkWriter& out, const std::vector<Model>& models) {
  for (const Model& model : models) {
    const size_t size = out.begin_chunk("SIZE");
    out.i32(VOX_MODEL_SIDE), out.i32(VOX_MODEL_SIDE), out.i32(WORLD_Z);
    out.end_chunk(size);
    const size_t xyzi = out.begin_chunk("XYZI");
    out.i32(int32_t(model.xyzi.size() / 4));
    out.bytes.insert(out.bytes.end(), model.xyzi.begin(), model.xyzi.end());
    out.end_chunk(xyzi);
  }
}

// Root transform 0 -> group 1 -> per model a transform 2 + 2m -> shape 3 + 2m.
// A translation places the centre of a model's box; the world is centred on
// the origin in x and y and stands on z = 0.
void write_scene(ChunkWriter& out, int model_count) {
  size_t at = out.begin_chunk("nTRN");
  // In order: node id, attributes, child id, reserved, layer, frame count and the one frame, which
  // is empty because the root moves nothing.
  out.i32(0), out.dict({}), out.i32(1), out.i32(-1), out.i32(-1), out.i32(1), out.dict({});
  out.end_chunk(at);
  at = out.begin_chunk("nGRP");
  out.i32(1), out.dict({}), out.i32(model_count);
  // Four models give the group the children 2, 4, 6 and 8, the transforms written below.
  for (int m = 0; m < model_count; ++m) out.i32(2 + 2 * m);
  out.end_chunk(at);
  for (int m = 0; m < model_count; ++m) {
    // The inverse of model_of: with two models to a row, m = 3 gives qx = 1 and qy = 1.
    const int qx = m % MODELS_X, qy = m / MODELS_X;
    // With a side of 256 the centres lie at -128 and 128 in x and y, and at 32 in z for a height
    // of 64.
    const std::string t = std::to_string(qx * VOX_MODEL_SIDE + VOX_MODEL_SIDE / 2 - WORLD_X / 2) + " " +
                          std::to_string(qy * VOX_MODEL_SIDE + VOX_MODEL_SIDE / 2 - WORLD_Y / 2) + " " +
                          std::to_string(WORLD_Z / 2);
    at = out.begin_chunk("nTRN");
    // The name gives the model's lowest map coordinates. Map y runs against the file's y, so qy =
    // 0 is named y 256 and qy = 1 is named y 0.
    out.i32(2 + 2 * m), out.dict({{"_name", "map x " + std::to_string(qx * VOX_MODEL_SIDE) + ", y " +
                                                std::to_string(WORLD_Y - (qy + 1) * VOX_MODEL_SIDE)}});
    out.i32(3 + 2 * m), out.i32(-1), out.i32(0), out.i32(1), out.dict({{"_t", t}});
    out.end_chunk(at);
    at = out.begin_chunk("nSHP");
    out.i32(3 + 2 * m), out.dict({}), out.i32(1), out.i32(m), out.dict({});
    out.end_chunk(at);
  }
}

// Entry k belongs to voxel index k + 1. The chunk has 256 entries whatever the palette's size; the
// unused ones are black.
void write_palette(ChunkWriter& out, const std::vector<uint32_t>& palette) {
  const size_t at = out.begin_chunk("RGBA");
  for (int k = 0; k < 256; ++k) {
    const uint32_t rgb = k < int(palette.size()) ? palette[size_t(k)] : 0;
    out.u8(uint8_t(rgb >> 16)), out.u8(uint8_t(rgb >> 8)), out.u8(uint8_t(rgb)), out.u8(255);
  }
  out.end_chunk(at);
}

}  // namespace

VoxExport export_vox(const VxlMap& map, bool surface_only) {
  const ExportedVoxels voxels = gather(map, surface_only);
  const QuantisedColours quantised = quantise_colours(voxels.counts, MAX_PALETTE);
  // A table over every 24-bit colour: faster than hashing each voxel's.
  std::vector<uint8_t> index_of(size_t(1) << 24, 0);
  // Adding 1 keeps index 0 free for "no voxel", so the first palette colour becomes index 1.
  // Several counted colours may share one index after the reduction.
  for (size_t k = 0; k < voxels.counts.size(); ++k)
    index_of[voxels.counts[k].rgb] = static_cast<uint8_t>(quantised.index[k] + 1);

  std::vector<Model> models(MODELS_X * MODELS_Y);
  VoxExport result;
  for (int y = 0; y < map.size_y; ++y)
    for (int x = 0; x < map.size_x; ++x) {
      const int column = map.column_index(x, y);
      // Turns y round, as map rows run the other way from the file's: map y 0 becomes 511, local
      // row 255 of the second row of models.
      const int vox_y = WORLD_Y - 1 - y;
      Model& model = models[size_t(model_of(x, vox_y))];
      const auto local_x = static_cast<uint8_t>(x % VOX_MODEL_SIDE);
      const auto local_y = static_cast<uint8_t>(vox_y % VOX_MODEL_SIDE);
      for_each_exported(map, column, voxels.mask[column], [&](int z, uint32_t rgb) {
        // Height is turned round as well: map z 0 becomes 63 and z 63 becomes 0, the ground of the
        // scene.
        const uint8_t voxel[4] = {local_x, local_y, static_cast<uint8_t>(VXL_HEIGHT - 1 - z), index_of[rgb]};
        model.xyzi.insert(model.xyzi.end(), voxel, voxel + 4);
      });
      result.voxels += uint64_t(std::popcount(voxels.mask[column]));
    }

  ChunkWriter out;
  out.tag("VOX ");
  out.i32(VOX_VERSION);
  // MAIN has no content of its own, so its content size stays 0 and end_chunk must not be called
  // for it.
  const size_t main = out.begin_chunk("MAIN");
  write_models(out, models);
  write_scene(out, int(models.size()));
  write_palette(out, quantised.palette);
  // The children size stands 4 bytes after the content size, and the children begin after both. It
  // can be filled in only once the last of them is written.
  out.patch(main + 4, out.bytes.size() - main - 8);  // MAIN's children
  result.bytes = std::move(out.bytes);
  result.fit = quantised.fit;
  return result;
}

// ---- reading

namespace {

// Limits that no editor's world of a map's size comes near, so that a hostile
// file cannot make the reader take unbounded memory or time (a group may name
// the same child many times over, at every level).
constexpr int MAX_NODE_DEPTH = 64;
constexpr size_t MAX_MODELS = 4096;
constexpr size_t MAX_NODES = 1 << 16;
// Counts each showing of a model, so one model shown twice counts as two.
constexpr size_t MAX_PLACEMENTS = 4096;
// Separate from MAX_NODES because a shared child is visited again on every path that leads to it.
constexpr size_t MAX_NODE_VISITS = 1 << 16;
// Four full maps, 67,108,864 voxels, compared with the sum of the placed models' counts before any
// voxel is copied.
constexpr uint64_t MAX_PLACED_VOXELS = uint64_t(4) * 512 * 512 * 64;

// Pointers into the file's bytes; a Chunk owns nothing.
struct Chunk {
  char id[5];
  const uint8_t* content;
  size_t content_size;
  const uint8_t* children;
  size_t children_size;
};

// Bounds-checked little-endian reads over one chunk's content.
class Cursor {
 public:
  Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Once a read fails this stays false, and later reads give 0, an empty text or null. Callers can
  // thus read several fields in a row and test once before using them.
  bool ok() const { return ok_; }
  size_t left() const { return size_ - at_; }
  int32_t i32() {
    if (!take(4)) return 0;
    const uint8_t* p = data_ + at_ - 4;
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
  }
  std::string text() {
    const int32_t n = i32();
    // A negative length fails like one that runs past the end. The bounds are tested before the
    // string is built, so a false length costs no memory.
    if (n < 0 || !take(size_t(n))) return ok_ = false, std::string();
    return std::string(reinterpret_cast<const char*>(data_ + at_ - size_t(n)), size_t(n));
  }
  std::map<std::string, std::string> dict() {
    std::map<std::string, std::string> entries;
    const int32_t n = i32();
    if (n < 0) ok_ = false;
    // Stopping at the first failed read keeps a huge false count from looping on. If a key comes
    // twice, the later value stays.
    for (int32_t k = 0; k < n && ok_; ++k) {
      std::string key = text();
      entries[key] = text();
    }
    return entries;
  }
  const uint8_t* bytes(size_t n) { return take(n) ? data_ + at_ - n : nullptr; }

 private:
  bool take(size_t n) {
    // Compares with what is left instead of adding n to at_, which could overflow; at_ never
    // passes size_, so the subtraction cannot wrap.
    if (!ok_ || size_ - at_ < n) return ok_ = false;
    at_ += n;
    return true;
  }
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  bool ok_ = true;
};

// xyzi points into the file's bytes, four per voxel. A SIZE chunk without an XYZI chunk leaves it
// null with count 0, which stands for an empty box.
struct ModelData {
  int size_x = 0, size_y = 0, size_z = 0;
  const uint8_t* xyzi = nullptr;
  size_t count = 0;
};

struct Node {
  enum Kind { TRANSFORM, GROUP, SHAPE } kind;
  std::vector<int32_t> children;  // a transform's one child, a group's children
  int32_t model = -1;             // a shape's model
  int tx = 0, ty = 0, tz = 0;
  // Kept as text and tested in visit, so a rotation matters only on a node that the scene reaches.
  std::string rotation;
};

// Small enough that the sums in visit fit an int: at most 65 nodes on a path give about 68
// million.
constexpr int MAX_TRANSLATION = 1 << 20;

// "x y z": three whole numbers separated by single spaces.
bool parse_translation(const std::string& text, Node& node) {
  int* axes[3] = {&node.tx, &node.ty, &node.tz};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (int a = 0; a < 3; ++a) {
    if (a > 0 && (at == end || *at++ != ' ')) return false;
    // from_chars takes a minus sign but no leading space or plus, so "0 -5 32" is read and "0  5
    // 32" is refused.
    const auto [next, error] = std::from_chars(at, end, *axes[a]);
    if (error != std::errc() || *axes[a] < -MAX_TRANSLATION || *axes[a] > MAX_TRANSLATION) return false;
    at = next;
  }
  return at == end;
}

struct Placement {
  int model;
  int x, y, z;  // the world position of the model's voxel (0, 0, 0)
};

// Meant for one read per object: models, nodes and counters pile up in the members and are not
// reset between calls.
class VoxReader {
 public:
  VoxReader(VoxWorld& world, std::string& error) : world_(world), error_(error) {}

  bool read(const std::vector<uint8_t>& bytes) {
    // Bytes 4 to 7 hold the version, which is passed over without a test.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), "VOX ", 4) != 0)
      return fail("not a .vox file (it does not start with \"VOX \")");
    Chunk main;
    size_t used = 0;
    if (!next_chunk(bytes.data() + 8, bytes.size() - 8, main, used)) return false;
    if (std::strcmp(main.id, "MAIN") != 0) return fail("the first chunk is not MAIN");
    // used is at least 12, the size of a header, after each successful next_chunk, so the loop
    // moves on even over empty chunks.
    for (size_t at = 0; at < main.children_size;) {
      Chunk chunk;
      if (!next_chunk(main.children + at, main.children_size - at, chunk, used)) return false;
      at += used;
      if (!read_chunk(chunk)) return false;
    }
    // Tested after the last chunk, because the palette and the nodes may stand anywhere among
    // MAIN's children.
    if (models_.empty()) return fail("the file holds no model");
    if (!have_palette_) return fail("the file has no palette (RGBA chunk)");
    return place_models();
  }

 private:
  bool next_chunk(const uint8_t* data, size_t size, Chunk& chunk, size_t& used) {
    Cursor c(data, size);
    const uint8_t* id = c.bytes(4);
    const int32_t content = c.i32(), children = c.i32();
    if (!c.ok()) return fail("a chunk header is cut off");
    std::memcpy(chunk.id, id, 4);
    chunk.id[4] = 0;
    // Negative sizes are ruled out first; the sum is then taken in size_t, where two int32_t
    // values cannot overflow.
    if (content < 0 || children < 0 || size_t(content) + size_t(children) > c.left())
      return fail(std::string("chunk ") + chunk.id + " runs past the end of its parent");
    chunk.content = data + 12;
    chunk.content_size = size_t(content);
    chunk.children = chunk.content + content;
    chunk.children_size = size_t(children);
    used = 12 + size_t(content) + size_t(children);
    return true;
  }

  bool read_chunk(const Chunk& chunk) {
    Cursor c(chunk.content, chunk.content_size);
    const std::string id = chunk.id;
    if (id == "SIZE") {
      ModelData model;
      model.size_x = c.i32(), model.size_y = c.i32(), model.size_z = c.i32();
      if (!c.ok()) return fail("a SIZE chunk is cut off");
      if (model.size_x < 1 || model.size_y < 1 || model.size_z < 1 || model.size_x > VOX_MODEL_SIDE ||
          model.size_y > VOX_MODEL_SIDE || model.size_z > VOX_MODEL_SIDE)
        return fail("model " + std::to_string(models_.size()) + " has a size outside 1..256");
      if (models_.size() == MAX_MODELS) return fail("more than " + std::to_string(MAX_MODELS) + " models");
      models_.push_back(model);
      // Set by SIZE and cleared by XYZI, so voxels always go to the model just sized, and a second
      // XYZI in a row is refused.
      sized_ = true;
    } else if (id == "XYZI") {
      if (!sized_) return fail("an XYZI chunk does not follow a SIZE chunk");
      sized_ = false;
      const int32_t count = c.i32();
      // Dividing what is left by 4 avoids multiplying a count that has not been checked yet.
      if (!c.ok() || count < 0 || size_t(count) > c.left() / 4)
        return fail("model " + std::to_string(models_.size() - 1) + " lists more voxels than its chunk holds");
      models_.back().count = size_t(count);
      models_.back().xyzi = c.bytes(size_t(count) * 4);
    } else if (id == "RGBA") {
      // The last of the 256 entries wraps round to index 0, the index that marks an empty voxel.
      const uint8_t* rgba = c.bytes(256 * 4);
      if (!rgba) return fail("the RGBA chunk is cut off");
      // Entry k is the colour of index k + 1.
      for (int k = 0; k < 256; ++k)
        world_.palette[size_t((k + 1) & 0xff)] =
            uint32_t(rgba[4 * k]) << 16 | uint32_t(rgba[4 * k + 1]) << 8 | rgba[4 * k + 2];
      have_palette_ = true;
    } else if (id == "nTRN" || id == "nGRP" || id == "nSHP") {
      return read_node(id, c);
    }
    return true;  // other chunks (layers, materials, cameras) do not shape the world
  }

  bool read_node(const std::string& id, Cursor& c) {
    Node node{};
    const int32_t node_id = c.i32();
    // The node's attributes are not used, but must be read to bring the cursor to the next field.
    c.dict();
    if (id == "nTRN") {
      node.kind = Node::TRANSFORM;
      node.children.push_back(c.i32());
      c.i32(), c.i32();  // reserved, layer
      const int32_t frames = c.i32();
      // Only the first frame counts; later ones are left unread. Without a frame the transform
      // moves nothing.
      if (c.ok() && frames > 0) {
        auto frame = c.dict();
        if (frame.count("_t") && !parse_translation(frame["_t"], node))
          return fail("node " + std::to_string(node_id) + " has a translation that is not three whole numbers");
        if (frame.count("_r")) node.rotation = frame["_r"];
      }
    } else if (id == "nGRP") {
      node.kind = Node::GROUP;
      const int32_t count = c.i32();
      // The test of the cursor ends the loop when the content runs out, whatever count claims.
      for (int32_t k = 0; k < count && c.ok(); ++k) node.children.push_back(c.i32());
    } else {
      node.kind = Node::SHAPE;
      const int32_t count = c.i32();
      if (c.ok() && count > 0) node.model = c.i32();
    }
    // One test for all the reads above, made before the node is stored, so a cut-off chunk never
    // leaves a half-read node in the scene.
    if (!c.ok()) return fail(id + " chunk of node " + std::to_string(node_id) + " is cut off");
    if (nodes_.size() == MAX_NODES) return fail("more than " + std::to_string(MAX_NODES) + " scene nodes");
    if (!nodes_.emplace(node_id, node).second) return fail("node " + std::to_string(node_id) + " appears twice");
    return true;
  }

  // Each model's voxel (0, 0, 0) sits at its transforms' sum less half its size.
  bool visit(int32_t id, int tx, int ty, int tz, int depth) {
    // tx, ty and tz hold the sum of the transforms above this node. They are passed by value, so
    // one child's shift does not reach its siblings.
    const auto found = nodes_.find(id);
    if (found == nodes_.end()) return fail("the scene refers to a missing node " + std::to_string(id));
    // A node that leads back to itself also ends here, as nothing else marks visited nodes.
    if (depth > MAX_NODE_DEPTH) return fail("the scene is nested too deep (or loops)");
    if (++visits_ > MAX_NODE_VISITS) return fail("the scene has too many nodes along its paths");
    const Node& node = found->second;
    if (node.kind == Node::TRANSFORM) {
      // A missing rotation and the text "4" both pass as unrotated.
      if (!node.rotation.empty() && node.rotation != "4")
        return fail("node " + std::to_string(id) + " rotates its model; only unrotated models can be read");
      tx += node.tx, ty += node.ty, tz += node.tz;
    }
    if (node.kind == Node::SHAPE) {
      if (node.model < 0 || size_t(node.model) >= models_.size())
        return fail("node " + std::to_string(id) + " shows a missing model " + std::to_string(node.model));
      const ModelData& m = models_[size_t(node.model)];
      placed_voxels_ += m.count;
      if (placements_.size() == MAX_PLACEMENTS || placed_voxels_ > MAX_PLACED_VOXELS)
        return fail("the scene shows more models or voxels than a map can hold");
      // Halves are rounded down: an exported model of 256 x 256 x 64 with translation -128, -128,
      // 32 starts at -256, -256, 0. A side of 5 takes off 2.
      placements_.push_back({node.model, tx - m.size_x / 2, ty - m.size_y / 2, tz - m.size_z / 2});
      return true;
    }
    for (int32_t child : node.children)
      if (!visit(child, tx, ty, tz, depth + 1)) return false;
    return true;
  }

  bool place_models() {
    if (nodes_.empty()) {
      // Without a scene every model stands at the origin.
      for (size_t m = 0; m < models_.size(); ++m) placements_.push_back({int(m), 0, 0, 0});
    } else if (!visit(0, 0, 0, 0, 0)) {
      return false;
    }
    if (placements_.empty()) return fail("the scene shows no model");
    // Starting from the extremes lets the first placement set both corners; the test above makes
    // sure there is one.
    long low[3] = {LONG_MAX, LONG_MAX, LONG_MAX}, high[3] = {LONG_MIN, LONG_MIN, LONG_MIN};
    for (const Placement& p : placements_) {
      const ModelData& m = models_[size_t(p.model)];
      const long from[3] = {p.x, p.y, p.z}, size[3] = {m.size_x, m.size_y, m.size_z};
      // high is one past the last voxel, so the differences below are sizes: an exported scene
      // runs from -256 to 256 in x, which gives 512.
      for (int a = 0; a < 3; ++a) low[a] = std::min(low[a], from[a]), high[a] = std::max(high[a], from[a] + size[a]);
    }
    const long sx = high[0] - low[0], sy = high[1] - low[1], sz = high[2] - low[2];
    if (sx > WORLD_X || sy > WORLD_Y || sz > WORLD_Z)
      return fail("the scene is " + std::to_string(sx) + " x " + std::to_string(sy) + " x " + std::to_string(sz) +
                  " voxels, more than a map's 512 x 512 x 64");
    // Comes after the size limit, which bounds the work of this check and the memory taken below
    // to 512 x 512 x 64 voxels.
    if (!boxes_fill_their_span(low, sx, sy, sz)) return false;
    world_.size_x = int(sx), world_.size_y = int(sy), world_.size_z = int(sz);
    world_.voxels.assign(size_t(sx) * size_t(sy) * size_t(sz), 0);
    for (const Placement& p : placements_) {
      const ModelData& m = models_[size_t(p.model)];
      for (size_t k = 0; k < m.count; ++k) {
        const uint8_t* v = m.xyzi + 4 * k;
        // A voxel within its model's box is also within the span, so this test keeps the index
        // below inside world_.voxels.
        if (v[0] >= m.size_x || v[1] >= m.size_y || v[2] >= m.size_z)
          return fail("model " + std::to_string(p.model) + " has a voxel outside its size");
        // Taking off low moves the scene's lowest corner to 0, so it does not matter where in
        // space the file puts the scene.
        const size_t x = size_t(p.x - low[0] + v[0]), y = size_t(p.y - low[1] + v[1]), z = size_t(p.z - low[2] + v[2]);
        // x runs fastest, then y, then z. If a model lists a place twice, the later voxel stays.
        world_.voxels[(z * size_t(sy) + y) * size_t(sx) + x] = v[3];
      }
    }
    return true;
  }

  // The models' boxes must fill the box they span exactly once: a gap would
  // be a piece of the map that no model gives, an overlap one given twice.
  // Each layer's cover is summed up from the corners of the boxes in it, so
  // that the work stays the same however many boxes are piled in one place.
  bool boxes_fill_their_span(const long low[3], long sx, long sy, long sz) {
    // One column and one row more than the box, because the far corners of a model can lie at x =
    // sx or y = sy.
    const size_t width = size_t(sx) + 1;
    std::vector<int32_t> cover(width * (size_t(sy) + 1));
    uint64_t gaps = 0, overlaps = 0;
    size_t first_gap = 0, first_overlap = 0;
    for (long z = 0; z < sz; ++z) {
      std::fill(cover.begin(), cover.end(), 0);
      for (const Placement& p : placements_) {
        const ModelData& m = models_[size_t(p.model)];
        if (z < p.z - low[2] || z >= p.z - low[2] + m.size_z) continue;
        const size_t x0 = size_t(p.x - low[0]), y0 = size_t(p.y - low[1]);
        const size_t x1 = x0 + size_t(m.size_x), y1 = y0 + size_t(m.size_y);
        // Along row y0 the marks +1 and -1 sum to 1 from x0 up to x1 and to 0 after it: a box from
        // 1 to 3 in a width of 4 gives 0 1 1 0. The opposite marks in row y1 cancel this for the
        // rows below the box.
        ++cover[y0 * width + x0], --cover[y0 * width + x1], --cover[y1 * width + x0], ++cover[y1 * width + x1];
      }
      // Running sums along each row, plus the row above's, give each voxel's count.
      for (size_t y = 0; y < size_t(sy); ++y) {
        int32_t* row = cover.data() + y * width;
        const int32_t* above = y ? row - width : nullptr;
        int32_t run = 0;
        for (size_t x = 0; x < size_t(sx); ++x) {
          run += row[x];
          // The row above already holds finished counts, so rows must be handled from the top
          // down.
          row[x] = run + (above ? above[x] : 0);
          const size_t i = (size_t(z) * size_t(sy) + y) * size_t(sx) + x;
          // The counter is tested before it grows, so the place is stored for the first gap alone.
          if (row[x] == 0 && gaps++ == 0) first_gap = i;
          if (row[x] > 1 && overlaps++ == 0) first_overlap = i;
        }
      }
    }
    // Undoes the index formula above: with sx = 4 and sy = 3, i = 17 gives (1, 1, 1).
    const auto where = [&](size_t i) {
      return "(" + std::to_string(i % size_t(sx)) + ", " + std::to_string(i / size_t(sx) % size_t(sy)) + ", " +
             std::to_string(i / size_t(sx) / size_t(sy)) + ")";
    };
    std::string problems;
    if (overlaps)
      problems = std::to_string(overlaps) + " voxels of the scene's box are in more than one model, the first at " +
                 where(first_overlap);
    if (gaps)
      problems += (problems.empty() ? "" : "; ") + std::to_string(gaps) +
                  " voxels of the scene's box are in no model, the first at " + where(first_gap);
    return problems.empty() || fail("the models do not fill the scene's box once: " + problems);
  }

  // Returns false so that callers can report and leave in one statement.
  bool fail(const std::string& message) {
    error_ = message;
    return false;
  }

  VoxWorld& world_;
  std::string& error_;
  std::vector<ModelData> models_;
  std::map<int32_t, Node> nodes_;
  std::vector<Placement> placements_;
  size_t visits_ = 0;
  uint64_t placed_voxels_ = 0;
  bool sized_ = false;
  bool have_palette_ = false;
};

}  // namespace

// Clearing world first keeps nothing of an earlier read. After a failure it may hold a palette or
// part of the voxels, so use it only when the result is true; error is written only on failure.
bool read_vox(const std::vector<uint8_t>& bytes, VoxWorld& world, std::string& error) {
  world = VoxWorld{};
  VoxReader reader(world, error);
  return reader.read(bytes);
}

}  // namespace zorv
