/*
 * Draws one fixed map into the generator's shared map, has the generator's writer save it and
 * reads the file's bytes back, which tests then decode into a VxlMap. Later shapes overwrite
 * earlier ones, so the order in draw_fixture_map matters: the hill, the cave and the hole come
 * after the ground they change. A fill with colour 0 empties voxels instead of colouring them.
 */
#include "fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "map/map.h"
#include "support/test_support.h"

namespace zorv {

namespace {

void draw_ground() {
  for (int x = 0; x < MAP_SIZE_X; ++x)
    for (int y = 0; y < MAP_SIZE_Y; ++y) test_map().fill_column(x, y, 0, 10, FIXTURE_GRASS);
  for (int x = 16; x <= 128; ++x)
    for (int y = 128; y <= 384; ++y) {
      test_map().fill_column(x, y, 1, 10, 0);
      test_map().fill_column(x, y, 0, 0, FIXTURE_WATER);
    }
}

void draw_hill() {
  for (int x = 392; x <= 488; ++x)
    for (int y = 208; y <= 304; ++y) {
      const double distance = std::hypot(x - 440, y - 256);
      if (distance >= 48) continue;
      // At the centre the top is 10 + 28 = 38 (28.8 cut to 28), and at the rim it is 10, level
      // with the ground. A rock cap needs a top of at least 26, so it stops about 21 columns from
      // the centre.
      const int top = 10 + static_cast<int>((48 - distance) * 0.6);
      test_map().fill_column(x, y, 0, top, FIXTURE_GRASS);
      if (top > 25) test_map().fill_column(x, y, top, top, FIXTURE_ROCK);
    }
}

void draw_box(int x0, int x1, int y0, int y1, int z0, int z1, uint32_t colour) {
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) test_map().fill_column(x, y, z0, z1, colour);
}

}  // namespace

void draw_fixture_map() {
  clear_map();
  draw_ground();
  draw_hill();
  draw_box(200, 203, 200, 203, 0, 40, FIXTURE_STONE);   // pillar
  draw_box(204, 220, 200, 203, 38, 40, FIXTURE_STONE);  // its arm, over open air
  draw_box(300, 305, 300, 305, 30, 35, FIXTURE_CUBE);   // floating
  test_map().fill_column(250, 250, 3, 5, 0);                       // cave
  test_map().fill_column(100, 50, 0, 0, 0);                        // hole in the bottom layer
  test_map().fill_column(0, 0, 0, 63, FIXTURE_TOWER);
  test_map().fill_column(511, 511, 0, 63, FIXTURE_TOWER);
  test_map().fill_column(511, 0, 0, 30, FIXTURE_TOWER);
  test_map().fill_column(0, 511, 0, 20, FIXTURE_TOWER);
}

std::vector<uint8_t> write_fixture_file(const std::string& path) {
  draw_fixture_map();
  EXPECT_TRUE(write_test_map(path.c_str()));
  return read_bytes(path);
}

VxlMap decode_or_fail(const std::vector<uint8_t>& bytes, int size_x, int size_y) {
  VxlMap map;
  VxlFault fault;
  // EXPECT, because ASSERT needs a function returning void; after a failure the caller still gets
  // a map.
  EXPECT_TRUE(vxl_decode(bytes.data(), bytes.size(), size_x, size_y, map, fault)) << vxl_fault_text(fault);
  return map;
}

}  // namespace zorv
