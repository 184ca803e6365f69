// The library's public calls, as a program that embeds it makes them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <future>
#include <thread>
#include <vector>

#include "support/golden_maps.h"
#include "support/test_support.h"
#include "zorv/zorv.h"
#include "zorv/zorv.hpp"

namespace {

// Hashes the maps that the public calls make and compares the sums with the golden ones. Maps from
// the C++ calls are encoded to VXL in memory first, while the C call hands back bytes that are
// hashed as they come and then released with zorv_free. The golden tables supply seed,
// start-region flag, size and sum, so a test adds only its way of calling: several at once, into a
// reused or moved-from map, to a file, or through C.
std::string sha256_of_map(const zorv::Map& map) {
  const std::vector<uint8_t> bytes = zorv::encode_vxl(map);
  return sha256_of_bytes(bytes.data(), bytes.size());
}

zorv::Options options_for(const GoldenMap& golden, int threads) {
  zorv::Options options;
  options.start_regions = golden.start_regions;
  options.threads = threads;
  return options;
}

// Every call runs in its own thread with its own worker count; each must give
// its seed's map exactly, as a lone call does.
TEST(Api, ConcurrentCallsGiveTheGoldenMaps) {
  const std::vector<GoldenMap> maps = golden_maps();
  std::vector<std::future<std::string>> sums;
  for (size_t i = 0; i < maps.size(); ++i) {
    const int threads = static_cast<int>(i % 4);  // 0 (automatic), 1, 2 and 3
    // The golden entry and the count are captured by value, because i moves on and threads goes
    // out of scope while the call may still run. launch::async matters too: a deferred call would
    // wait for get() below and run alone.
    sums.push_back(std::async(std::launch::async, [golden = maps[i], threads] {
      return sha256_of_map(zorv::generate(golden.seed, options_for(golden, threads)));
    }));
  }
  for (size_t i = 0; i < maps.size(); ++i) EXPECT_EQ(sums[i].get(), maps[i].sha256) << maps[i].arguments();
}

TEST(Api, GenerateIntoReusesAMapForSeedAfterSeed) {
  zorv::Map map;
  for (const GoldenMap& golden : golden_maps()) {
    // The returned error code converts to false on success. The map is not cleared between seeds,
    // so voxels left over from the seed before would change the sum.
    ASSERT_FALSE(zorv::generate_into(map, golden.seed, options_for(golden, 0)));
    EXPECT_EQ(sha256_of_map(map), golden.sha256) << golden.arguments();
  }
}

TEST(Api, CopiesAreIndependentValues) {
  const zorv::Map original = zorv::generate(1);
  zorv::Map copy = original;
  copy.fill_column(10, 10, 0, 63, 0x80ffffffu);
  EXPECT_EQ(sha256_of_map(original), reference_maps[0].sha256);
  EXPECT_TRUE(copy.solid(10, 10, 63));
  EXPECT_FALSE(original.solid(10, 10, 63));
  zorv::Map moved = std::move(copy);
  EXPECT_EQ(moved.colour(10, 10, 63), 0x80ffffffu);
}

// A map whose columns were moved away, as a batch leaves one after handing
// its map on: generate_into makes it anew and clear() empties it again.
struct MovedFrom {
  const char* name;
  // The move-constructing case destroys what it took before it returns; the assigning case leaves
  // the columns in elsewhere, which lives until the test ends.
  void (*move_away)(zorv::Map& map, zorv::Map& elsewhere);
};
void PrintTo(const MovedFrom& c, std::ostream* os) { *os << c.name; }

const MovedFrom moved_from_cases[] = {
    {"move_constructed", [](zorv::Map& map, zorv::Map&) { zorv::Map taken(std::move(map)); }},
    {"move_assigned", [](zorv::Map& map, zorv::Map& elsewhere) { elsewhere = std::move(map); }},
    {"self_move_assigned", [](zorv::Map& map, zorv::Map&) {
       // Moving through a second name is still a self-move, but avoids the warning compilers give
       // for the plain spelling.
       zorv::Map& same = map;
       map = std::move(same);
     }},
};

class MovedFromMap : public testing::TestWithParam<MovedFrom> {};

TEST_P(MovedFromMap, GenerateIntoMakesItAnew) {
  zorv::Map map = zorv::generate(1), elsewhere;
  GetParam().move_away(map, elsewhere);
  ASSERT_FALSE(zorv::generate_into(map, 1));
  EXPECT_EQ(sha256_of_map(map), reference_maps[0].sha256);
}

TEST_P(MovedFromMap, ClearMakesItEmpty) {
  zorv::Map map = zorv::generate(1), elsewhere;
  GetParam().move_away(map, elsewhere);
  map.clear();
  EXPECT_TRUE(map == zorv::Map());
  // Column (511, 511) is the last of the map, so this also shows that clear() brought back storage
  // for the full size.
  map.fill_column(511, 511, 0, 63, 0x80ffffffu);
  EXPECT_EQ(map.top_solid(511, 511), 63);
}

INSTANTIATE_TEST_SUITE_P(Ways, MovedFromMap, testing::ValuesIn(moved_from_cases),
                         [](const testing::TestParamInfo<MovedFrom>& info) { return std::string(info.param.name); });

TEST(Api, WriteVxlReportsTheReason) {
  TempDir dir;
  const zorv::Map map = zorv::generate(1);
  ASSERT_FALSE(zorv::write_vxl(map, dir.file("map.vxl")));
  EXPECT_EQ(sha256_of_file(dir.file("map.vxl")), reference_maps[0].sha256);
  const std::error_code error = zorv::write_vxl(map, dir.file("missing/map.vxl"));
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

TEST(CApi, GivesTheGoldenBytes) {
  for (const GoldenMap& golden : {reference_maps[0], recorded_maps.back()}) {
    unsigned char* data = nullptr;
    size_t size = 0;
    const unsigned flags = golden.start_regions ? ZORV_START_REGIONS : 0u;
    ASSERT_EQ(zorv_generate_vxl(golden.seed, flags, &data, &size), 0);
    EXPECT_EQ(static_cast<long long>(size), golden.bytes);
    EXPECT_EQ(sha256_of_bytes(data, size), golden.sha256) << golden.arguments();
    zorv_free(data);
  }
}

TEST(CApi, RefusesUnknownFlagsAndMissingOutputs) {
  // Both outputs start with junk, so the checks below can tell a call that resets them from one
  // that leaves them alone. The pointer is never followed.
  unsigned char* data = reinterpret_cast<unsigned char*>(1);
  size_t size = 7;
  EXPECT_EQ(zorv_generate_vxl(1, 0x80u, &data, &size), EINVAL);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(zorv_generate_vxl(1, 0, nullptr, &size), EINVAL);
  zorv_free(nullptr);
}

extern "C" int zorv_header_compiles_as_c99(void);

TEST(CApi, HeaderCompilesAsC99) { EXPECT_EQ(zorv_header_compiles_as_c99(), 1); }

}  // namespace
