// Heightmaps, colour maps and .vox worlds: the scale, round trips through the
// library's writers and readers, and the palette.
#include <gtest/gtest.h>

#include <map>

#include "export/export.h"
#include "vxl/fixture.h"
#include "maps.h"
#include "vxl/vxl_check.h"

using namespace zorv;

namespace {

// Tests the export library by passing encoded bytes straight from its writers to its readers. The
// round trips take the fixture map or a generated one, write PNG images or a .vox world, read the
// result back into a map and compare it column by column with the original. Colours are compared
// through rgb_of, which drops the top byte and keeps the 24 bits of red, green and blue. The
// remaining tests pin down the grey scales, the colours an imported heightmap gets and the
// reduction of many colours to a palette.
uint32_t rgb_of(uint32_t colour) { return colour & 0xffffff; }

TEST(HeightmapScale, SixteenBitGreySpansTheFullRangeAndInvertsExactly) {
  EXPECT_EQ(zorv::height_to_grey16(0), 0);
  EXPECT_EQ(zorv::height_to_grey16(1), 1040);   // 65535 / 63 = 1040.24
  EXPECT_EQ(zorv::height_to_grey16(32), 33288);  // 33288.38
  EXPECT_EQ(zorv::height_to_grey16(63), 65535);
  // Neighbouring heights are about 1040 greys apart, so rounding to a whole grey cannot turn one
  // height into another.
  for (int h = 0; h < 64; ++h) EXPECT_EQ(zorv::grey16_to_height(zorv::height_to_grey16(h)), h);
}

struct GreyCase {
  int grey, height;
};

// With 256 greys for 64 heights, about four greys share a height. The cases sit on both sides of a
// change, such as 2 and 3 or 6 and 7, and at both ends; 128 gives 31.62 and so 32.
TEST(HeightmapScale, EightBitGreyRoundsToTheNearestHeight) {
  // v * 63 / 255: 2 -> 0.49, 3 -> 0.74, 4 -> 0.99, 6 -> 1.48, 253 -> 62.51.
  for (const GreyCase c : {GreyCase{0, 0}, {2, 0}, {3, 1}, {4, 1}, {6, 1}, {7, 2}, {128, 32}, {253, 63}, {255, 63}})
    EXPECT_EQ(zorv::grey8_to_height(uint8_t(c.grey)), c.height) << "grey " << c.grey;
}

class ImageRoundTrip : public ::testing::TestWithParam<int> {};

// Exporting both images and importing them gives every column its top height and top colour back.
TEST_P(ImageRoundTrip, KeepsEveryColumnsTopHeightAndColour) {
  // Parameter 0 stands for the fixture map; other values are generator seeds.
  const VxlMap& original = GetParam() == 0 ? fixture_map() : generated_map(uint32_t(GetParam()));
  std::vector<uint8_t> heights;
  std::vector<uint32_t> colours;
  std::string error;
  ASSERT_TRUE(zorv::read_heightmap_png(zorv::heightmap_png(original), heights, error)) << error;
  ASSERT_TRUE(zorv::read_colour_map_png(zorv::colour_map_png(original), colours, error)) << error;
  // Encoding and decoding again means the comparison sees what a saved map would hold, not the map
  // as first built in memory.
  const VxlMap imported = decode_or_fail(zorv::encode_imported_map(zorv::map_from_heights(heights, &colours)));
  int differences = 0;
  for (int column = 0; column < original.columns(); ++column) {
    const int height = top_height(original, column);
    // Heights count up from the bottom and z counts down from the top, so height 63 is z 0 and
    // height 10 is z 53.
    const int top = VXL_HEIGHT - 1 - height;
    if (top_height(imported, column) != height ||
        rgb_of(imported.colour_at(column, top)) != rgb_of(vxl_filled_colour(original, column, top)))
      ++differences;
    // The column is solid from the bottom up to its top.
    if (imported.solid[column] != vxl_bits(top, VXL_HEIGHT)) ++differences;
  }
  // A heightmap cannot carry caves or overhangs, so the loop compares the imported columns with a
  // solid fill below the original top, not with the original's own voxels.
  EXPECT_EQ(differences, 0);
}

INSTANTIATE_TEST_SUITE_P(Export, ImageRoundTrip, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Fixture" : "Seed1"; });

// ---- the forms image editors save a heightmap or a colour map in

constexpr int SIDE = 512;

// A grey level per pixel that changes along both axes, so a mixed-up channel
// or row shows.
uint8_t grey_at(size_t pixel) { return uint8_t((pixel % SIDE) * 7 + (pixel / SIDE) * 3); }

// The samples of a grey image in another form: channels per pixel, each grey
// (or, for alpha, opaque), 8 or 16 bits.
std::vector<uint8_t> grey_samples(int channels, bool with_alpha, int bit_depth) {
  std::vector<uint8_t> samples;
  for (size_t pixel = 0; pixel < size_t(SIDE) * SIDE; ++pixel)
    for (int channel = 0; channel < channels; ++channel) {
      const bool alpha = with_alpha && channel == channels - 1;
      const uint8_t value = alpha ? 255 : grey_at(pixel);
      samples.push_back(value);
      if (bit_depth == 16) samples.push_back(value);  // v * 257: the same height as 8-bit v
    }
  return samples;
}

struct HeightmapForm {
  const char* name;
  std::vector<uint8_t> png;
};

TEST(HeightmapImport, EveryGreyFormGivesTheSameHeights) {
  std::vector<uint8_t> indices(size_t(SIDE) * SIDE);
  for (size_t pixel = 0; pixel < indices.size(); ++pixel) indices[pixel] = grey_at(pixel);
  std::vector<uint32_t> greys(256);
  for (uint32_t v = 0; v < 256; ++v) greys[v] = v * 0x010101u;
  const HeightmapForm forms[] = {
      {"8-bit grey with alpha", png_of(SIDE, SIDE, 8, 4, grey_samples(2, true, 8))},
      {"8-bit RGB", png_of(SIDE, SIDE, 8, 2, grey_samples(3, false, 8))},
      {"8-bit RGBA", png_of(SIDE, SIDE, 8, 6, grey_samples(4, true, 8))},
      {"16-bit grey", png_of(SIDE, SIDE, 16, 0, grey_samples(1, false, 16))},
      {"16-bit grey with alpha", png_of(SIDE, SIDE, 16, 4, grey_samples(2, true, 16))},
      {"16-bit RGB", png_of(SIDE, SIDE, 16, 2, grey_samples(3, false, 16))},
      {"palette of greys", palette_png(SIDE, SIDE, indices, greys)},
  };
  std::vector<uint8_t> expected;
  std::string error;
  ASSERT_TRUE(read_heightmap_png(png_of(SIDE, SIDE, 8, 0, grey_samples(1, false, 8)), expected, error)) << error;
  for (const HeightmapForm& form : forms) {
    std::vector<uint8_t> heights;
    ASSERT_TRUE(read_heightmap_png(form.png, heights, error)) << form.name << ": " << error;
    EXPECT_EQ(heights, expected) << form.name;
  }
}

TEST(ColourMapImport, RgbaAndPaletteImagesGiveTheSameColours) {
  std::vector<uint32_t> palette(256);
  for (uint32_t k = 0; k < 256; ++k) palette[k] = k << 16 | (255 - k) << 8 | k / 2;
  std::vector<uint8_t> indices(size_t(SIDE) * SIDE), rgb, rgba;
  for (size_t pixel = 0; pixel < indices.size(); ++pixel) {
    indices[pixel] = grey_at(pixel);
    const uint32_t colour = palette[indices[pixel]];
    for (std::vector<uint8_t>* samples : {&rgb, &rgba})
      samples->insert(samples->end(), {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)});
    rgba.push_back(255);
  }
  std::vector<uint32_t> expected, colours;
  std::string error;
  ASSERT_TRUE(read_colour_map_png(png_of(SIDE, SIDE, 8, 2, rgb), expected, error)) << error;
  ASSERT_TRUE(read_colour_map_png(png_of(SIDE, SIDE, 8, 6, rgba), colours, error)) << error;
  EXPECT_EQ(colours, expected) << "RGBA";
  ASSERT_TRUE(read_colour_map_png(palette_png(SIDE, SIDE, indices, palette), colours, error)) << error;
  EXPECT_EQ(colours, expected) << "palette";
  ASSERT_TRUE(read_colour_map_png(palette_png(SIDE, SIDE, indices, palette, std::vector<uint8_t>(256, 255)), colours,
                                  error))
      << error;
  EXPECT_EQ(colours, expected) << "palette with every colour opaque";
}

// Every new map passes the strict check, the top layer included: columns at
// height 63 store their top voxel's colour rather than an empty list.
TEST(HeightmapImport, ColumnsReachingTheTopLayerStoreTheirTopColour) {
  std::vector<uint8_t> heights(512 * 512, 63);
  // Row 400 has its top at z 53, which leaves the sides of the columns in row 401 open to air from
  // z 0 to z 52.
  for (int x = 0; x < 512; ++x) heights[size_t(400 * 512 + x)] = 10;  // one low row
  const VxlMap imported = decode_or_fail(zorv::encode_imported_map(zorv::map_from_heights(heights, nullptr)));
  const VxlWarnings warnings = vxl_check(imported);
  EXPECT_FALSE(warnings.any()) << testing::PrintToString(vxl_warning_texts(warnings));
  // Far from the low row, so its neighbours are as tall as it is and all 64 voxels are solid.
  const int column = imported.column_index(100, 100);
  EXPECT_EQ(imported.solid[column], ~0ull);
  EXPECT_EQ(imported.coloured[column], 1ull);  // only the top voxel: it has no air neighbour
  EXPECT_EQ(rgb_of(imported.colour_at(column, 0)), zorv::height_gradient_colour(63));
  // Without a colour map each voxel takes its own height's colour.
  const int low = imported.column_index(100, 401);
  // This voxel is on the open side facing the low row. Its z of 20 is height 63 - 20 = 43.
  EXPECT_EQ(rgb_of(imported.colour_at(low, 20)), zorv::height_gradient_colour(43));
}

// The palette colour an exported voxel of this colour must come back with:
// the entry nearest to it among the file's.
class NearestEntry {
 public:
  // Keeps a reference, so the world must outlive this object and have its palette filled before
  // the first lookup.
  explicit NearestEntry(const zorv::VoxWorld& world) : world_(world) {}
  uint32_t operator()(uint32_t rgb) {
    // Many voxels share a colour, so the search through the palette runs once per distinct colour.
    const auto found = cache_.find(rgb);
    if (found != cache_.end()) return found->second;
    double best = 1e9;
    uint32_t choice = 0;
    // Starts at 1 because colour index 0 means an empty voxel in a .vox file.
    for (int i = 1; i < 256; ++i) {
      const double d = zorv::delta_e(rgb, world_.palette[size_t(i)]);
      // A strict comparison, so on a tie the entry with the lower index wins.
      if (d < best) best = d, choice = world_.palette[size_t(i)];
    }
    return cache_[rgb] = choice;
  }

 private:
  const zorv::VoxWorld& world_;
  std::map<uint32_t, uint32_t> cache_;
};

class VoxRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(VoxRoundTrip, KeepsEverySolidVoxelAndEachExposedColourAfterThePalette) {
  const VxlMap& original = GetParam() == 0 ? fixture_map() : generated_map(uint32_t(GetParam()));
  const zorv::VoxExport vox = zorv::export_vox(original, false);
  zorv::VoxWorld world;
  VxlMap imported;
  std::string error;
  ASSERT_TRUE(zorv::read_vox(vox.bytes, world, error)) << error;
  ASSERT_TRUE(zorv::map_from_vox(world, imported, error)) << error;
  // Comparing inside EXPECT_TRUE keeps a failure from printing the masks of all the columns.
  EXPECT_TRUE(imported.solid == original.solid);
  EXPECT_TRUE(imported.coloured == original.coloured);
  NearestEntry nearest(world);
  int wrong_colours = 0;
  // The inner loop visits the stored colours by clearing the lowest set bit each time: a mask of
  // binary 10100 gives z 2 and then z 4.
  for (int column = 0; column < original.columns(); ++column)
    for (uint64_t left = original.coloured[column]; left; left &= left - 1) {
      const int z = std::countr_zero(left);
      if (rgb_of(imported.colour_at(column, z)) != nearest(rgb_of(original.colour_at(column, z)))) ++wrong_colours;
    }
  EXPECT_EQ(wrong_colours, 0);
  uint64_t solid_voxels = 0;
  for (uint64_t solid : original.solid) solid_voxels += uint64_t(std::popcount(solid));
  EXPECT_EQ(vox.voxels, solid_voxels);
  // Limits on the colour error the palette may cause: 10 for the worst case and 1 on average.
  EXPECT_LE(vox.fit.max_delta_e, 10.0);
  EXPECT_LE(vox.fit.mean_delta_e, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Export, VoxRoundTrip, ::testing::Values(0, 1, 12345), [](const auto& info) {
  return info.param == 0 ? std::string("Fixture") : "Seed" + std::to_string(info.param);
});

VxlMap imported_vox(const std::vector<uint8_t>& bytes, FillDown fill, int& filled) {
  zorv::VoxWorld world;
  VxlMap imported;
  std::string error;
  EXPECT_TRUE(zorv::read_vox(bytes, world, error)) << error;
  EXPECT_TRUE(zorv::map_from_vox(world, imported, error, fill, &filled)) << error;
  return imported;
}

// A surface export is hollow; filled down, its ground comes back as solid as
// the map's. A full export is left as it is.
TEST(VoxImport, FillsASurfaceExportDownToTheBottom) {
  const VxlMap& original = generated_map(1);
  int filled = -1;
  const VxlMap full = imported_vox(zorv::export_vox(original, false).bytes, FillDown::when_surface, filled);
  EXPECT_EQ(filled, 0);
  EXPECT_TRUE(full.solid == original.solid);
  const std::vector<uint8_t> surface = zorv::export_vox(original, true).bytes;
  const VxlMap hollow = imported_vox(surface, FillDown::never, filled);
  EXPECT_EQ(filled, 0);
  EXPECT_FALSE(hollow.solid == original.solid);
  for (const FillDown fill : {FillDown::when_surface, FillDown::always}) {
    const VxlMap solid = imported_vox(surface, fill, filled);
    EXPECT_GT(filled, 100000);
    // Only voxels hidden inside a shell above the ground (canopies, the
    // fort's thick walls) stay hollow: the ground is whole again.
    uint64_t invented = 0, missing = 0, total = 0;
    int unsolid_bottoms = 0;
    for (int column = 0; column < original.columns(); ++column) {
      invented += uint64_t(std::popcount(solid.solid[column] & ~original.solid[column]));
      missing += uint64_t(std::popcount(original.solid[column] & ~solid.solid[column]));
      total += uint64_t(std::popcount(original.solid[column]));
      unsolid_bottoms += !(solid.solid[column] >> 63);
    }
    EXPECT_EQ(invented, 0u);
    EXPECT_LT(missing, total / 100) << missing << " of " << total << " voxels missing";
    EXPECT_EQ(unsolid_bottoms, 0);
    // Filled voxels that show take their column's lowest exported colour, never black.
    for (uint32_t colour : solid.colours) ASSERT_NE(colour & 0xffffff, 0u);
  }
  // The fixture has a hole in its bottom layer, which --fill closes and the
  // automatic rule (the fixture is solid inside) keeps.
  const std::vector<uint8_t> fixture = zorv::export_vox(fixture_map(), false).bytes;
  EXPECT_TRUE(imported_vox(fixture, FillDown::when_surface, filled).solid == fixture_map().solid);
  EXPECT_EQ(filled, 0);
  imported_vox(fixture, FillDown::always, filled);
  EXPECT_GE(filled, 1);
}

// The fixture's colours fit in the 255 usable palette entries, so none has to be replaced by a
// near one.
TEST(VoxExport, FewColoursAreKeptExactly) {
  const zorv::VoxExport vox = zorv::export_vox(fixture_map(), false);
  EXPECT_EQ(vox.fit.max_delta_e, 0.0);
}

TEST(VoxExport, SurfaceKeepsOnlyTheVoxelsWithAnAirNeighbour) {
  const VxlMap& original = generated_map(1);
  const zorv::VoxExport vox = zorv::export_vox(original, true);
  zorv::VoxWorld world;
  VxlMap imported;
  std::string error;
  ASSERT_TRUE(zorv::read_vox(vox.bytes, world, error) && zorv::map_from_vox(world, imported, error)) << error;
  uint64_t exposed = 0;
  int differences = 0;
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      const uint64_t mask = vxl_exposed_voxels(original, x, y);
      exposed += uint64_t(std::popcount(mask));
      // The hollow shell comes back without the voxels inside it, so the imported columns must
      // equal the exposed mask and not the original's solid one.
      differences += imported.solid[original.column_index(x, y)] != mask;
    }
  EXPECT_EQ(vox.voxels, exposed);
  EXPECT_EQ(differences, 0);
}

// Exports twice from the same seed, so output that depended on anything but the map could show up
// as a difference.
TEST(VoxExport, SameMapSameBytes) {
  EXPECT_TRUE(zorv::export_vox(generated_map(1), false).bytes == zorv::export_vox(generated_map(1), false).bytes);
}

// A .glb states its length in 32 bits: a mesh too large for that (a map of
// alternating voxels makes some 7 GB) is refused rather than written with a
// wrapped length. The limit counts the whole file.
TEST(GlbExport, IsRefusedWhenTheFileWouldPassItsLimit) {
  const zorv::Map map = zorv::map_of_vxl(fixture_map());
  const zorv::GlbExport whole = zorv::export_glb(map);
  ASSERT_FALSE(whole.too_large);
  zorv::GlbOptions options;
  options.most_bytes = whole.bytes.size();
  EXPECT_EQ(zorv::export_glb(map, options).bytes, whole.bytes);
  options.most_bytes = whole.bytes.size() - 1;
  const zorv::GlbExport refused = zorv::export_glb(map, options);
  EXPECT_TRUE(refused.too_large);
  EXPECT_TRUE(refused.bytes.empty());
  EXPECT_EQ(refused.triangles, whole.triangles);
}

TEST(Palette, QuantisesToAtMostTheAskedNumberWeightedByCount) {
  // 600 greys, one of them far more common than the rest: it must be kept exactly.
  std::vector<zorv::ColourCount> colours;
  // The colour repeats after 256 steps, so the 600 entries hold 256 distinct colours, one more
  // than the palette may have. Entry 123 is red 123, green 93, blue 63, and entry 379 is the same
  // colour with a count of 1.
  for (uint32_t k = 0; k < 600; ++k) colours.push_back({(k % 256) << 16 | (k * 7 % 256) << 8 | (k * 13 % 256), 1});
  colours[123].count = 1000000;
  const zorv::QuantisedColours q = zorv::quantise_colours(colours, 255);
  EXPECT_LE(q.palette.size(), 255u);
  ASSERT_EQ(q.index.size(), colours.size());
  EXPECT_EQ(q.palette[q.index[123]], colours[123].rgb);
  // The reported maximum must cover the error of each input colour; 1e-9 allows for floating-point
  // rounding.
  for (size_t k = 0; k < colours.size(); ++k)
    EXPECT_LE(zorv::delta_e(colours[k].rgb, q.palette[q.index[k]]), q.fit.max_delta_e + 1e-9);
}

}  // namespace
