/*
 * Supplies the export tests with decoded maps and with PNG files held in memory. Both maps start
 * as file bytes read through decode_or_fail and then stay in function-local statics, so tests
 * share one copy by const reference. The PNG makers keep no state.
 */
#include "maps.h"

#include <png.h>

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
  const std::lock_guard<std::mutex> lock(guard);
  const auto found = made.find(seed);
  if (found != made.end()) return found->second;
  // The lock is still held, so a second thread asking for this seed waits and then finds the
  // finished map. Inserting into a std::map moves no elements, so references handed out earlier
  // stay valid.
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
  // A byte count: 4 x 2 pixels of 16-bit RGB take 4 * 2 * 3 * 16 / 8 = 48 bytes.
  image.samples.assign(size_t(width) * size_t(height) * size_t(channels) * size_t(bit_depth) / 8,
                       static_cast<uint8_t>(value));
  return zorv::encode_png(image);
}

std::vector<uint8_t> png_of(int width, int height, int bit_depth, int colour_type, std::vector<uint8_t> samples) {
  zorv::PngImage image{width, height, bit_depth, colour_type, std::move(samples)};
  return zorv::encode_png(image);
}

// Through libpng's simplified writer, which writes a colour-mapped image as a
// palette PNG (with a transparent-colour chunk when the map has alpha).
std::vector<uint8_t> palette_png(int width, int height, const std::vector<uint8_t>& indices,
                                 const std::vector<uint32_t>& colours, const std::vector<uint8_t>& alphas) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = alphas.empty() ? PNG_FORMAT_RGB_COLORMAP : PNG_FORMAT_RGBA_COLORMAP;
  image.colormap_entries = png_uint_32(colours.size());
  std::vector<uint8_t> colour_map;
  for (size_t k = 0; k < colours.size(); ++k) {
    colour_map.insert(colour_map.end(), {uint8_t(colours[k] >> 16), uint8_t(colours[k] >> 8), uint8_t(colours[k])});
    if (!alphas.empty()) colour_map.push_back(alphas[k]);
  }
  // With a null buffer libpng only reports the size needed; the second call does the writing.
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, indices.data(), 0, colour_map.data());
  std::vector<uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, indices.data(), 0, colour_map.data())) return {};
  bytes.resize(size);
  return bytes;
}

int top_height(const VxlMap& map, int column) {
  const uint64_t solid = map.solid[column];
  // The lowest set bit is the smallest file z, the topmost voxel: with 64 layers, z 60 gives
  // height 3.
  return solid ? VXL_HEIGHT - 1 - std::countr_zero(solid) : 0;
}
