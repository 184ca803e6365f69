// Maps for the export tests: a generated one, the vxl tests' fixture, and
// images made in code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vxl/vxl.h"

using namespace zorv;  // the test code names the library's types plainly

// The map zorvgen makes from the seed, decoded (made once per seed and process).
const VxlMap& generated_map(uint32_t seed);
// The vxl tests' fixture: overhangs, a cave, a floating cube, towers, a few colours.
const VxlMap& fixture_map();

// A PNG of the given shape with every sample set to value.
std::vector<uint8_t> flat_png(int width, int height, int bit_depth, int colour_type, int value);

// A PNG of the given shape from its samples (8 bits, or 16 big-endian).
std::vector<uint8_t> png_of(int width, int height, int bit_depth, int colour_type, std::vector<uint8_t> samples);
// A palette PNG: per pixel an index into colours (0xRRGGBB) and, for each
// colour, its alpha (a transparent-colour chunk) unless alphas is empty.
std::vector<uint8_t> palette_png(int width, int height, const std::vector<uint8_t>& indices,
                                 const std::vector<uint32_t>& colours, const std::vector<uint8_t>& alphas = {});

// File z of the column's top solid voxel and its height above the bottom (0 for none).
int top_height(const VxlMap& map, int column);
