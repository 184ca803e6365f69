/*
 * Builds the export tests' maps on first use and keeps them for the rest of the process, so tests
 * share one read-only object, and makes single-value PNGs and column heights on request.
 */
#include "maps.h"

#include <map>
#include <mutex>

#include "export/png_image.h"
#include "support/test_support.h"
#include "vxl/fixture.h"
#include "zorv/generator.hpp"

using namespace zorv;

const VxlMap& generated_map(uint32_t seed) {
  static std::map<uint32_t, VxlMap> made;
  static std::mutex guard;
  // Held during generation too, so two threads asking for one seed cannot both build it.
  // References handed out earlier survive later inserts, as std::map never moves its elements.
  const std::lock_guard<std::mutex> lock(guard);
  const auto found = made.find(seed);
  if (found != made.end()) return found->second;
  return made.emplace(seed, decode_or_fail(zorv::encode_vxl(zorv::generate(static_cast<int32_t>(seed)))))
      .first->second;
}

const VxlMap& fixture_map() {
  static const VxlMap map = [] {
    TempDir dir;
    return decode_or_fail(write_fixture_file(dir.file("fixture.vxl")));
  }();
  return map;
}

std::vector<uint8_t> flat_png(int width, int height, int bit_depth, int colour_type, int value) {
  const int channels = colour_type == 0 ? 1 : colour_type == 4 ? 2 : colour_type == 2 ? 3 : colour_type == 6 ? 4 : 1;
  zorv::PngImage image{width, height, bit_depth, colour_type, {}};
  // The value fills bytes, not samples: at 16 bits, value 1 gives samples of 0x0101. A 2 x 2 RGB
  // image at 16 bits takes 2 * 2 * 3 * 16 / 8 = 24 bytes.
  image.samples.assign(size_t(width) * size_t(height) * size_t(channels) * size_t(bit_depth) / 8,
                       static_cast<uint8_t>(value));
  return zorv::encode_png(image);
}

int top_height(const VxlMap& map, int column) {
  const uint64_t solid = map.solid[column];
  // Bit z is file z, counted down from the top, so the lowest set bit is the top voxel: bit 60
  // gives 63 - 60 = 3.
  return solid ? VXL_HEIGHT - 1 - std::countr_zero(solid) : 0;
}
