// Maps for the vxl tests: a full-size map drawn into the generator's arrays
// with fill_column, and tiny maps built in code.
#pragma once

#include "support/test_support.h"

#include <cstdint>
#include <string>
#include <vector>

#include "vxl/vxl.h"

namespace zorv {

constexpr uint32_t FIXTURE_GRASS = 0x80408030u;
constexpr uint32_t FIXTURE_WATER = 0x803060c0u;
constexpr uint32_t FIXTURE_ROCK = 0x80907050u;
constexpr uint32_t FIXTURE_STONE = 0x80a0a0a0u;
constexpr uint32_t FIXTURE_CUBE = 0x80e03020u;
constexpr uint32_t FIXTURE_TOWER = 0x80ffff00u;

// Ground z 0..10 everywhere (z = 0 at the bottom, as the generator draws),
// only the bottom layer in the blue start region, a hill in the green one, a
// pillar with an overhanging arm, a floating cube (216 voxels at x, y 300..305,
// z 30..35), a cave inside the ground at (250, 250), a hole in the bottom
// layer at (100, 50) and towers on the four corners.
void draw_fixture_map();

// Draws the fixture and writes it with the generator's writer; its bytes.
std::vector<uint8_t> write_fixture_file(const std::string& path);


// A decoded map or a failed test.
VxlMap decode_or_fail(const std::vector<uint8_t>& bytes, int size_x = VXL_DEFAULT_SIZE, int size_y = VXL_DEFAULT_SIZE);

}  // namespace zorv
