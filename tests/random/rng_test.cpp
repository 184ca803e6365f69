#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

#include "random/random.h"
#include "support/scripted_stream.h"

namespace {

std::vector<uint32_t> draws(int count) {
  std::vector<uint32_t> out;
  for (int i = 0; i < count; ++i) out.push_back(rand_u32());
  return out;
}

}  // namespace

TEST(SeedExpander, StepFromStateOne) {
  const uint32_t before = lcg_exchange_state(1);
  EXPECT_EQ(lcg_next(), 0xF05FF3BEu);
  EXPECT_EQ(lcg_exchange_state(before), 0xAA98C11Eu);
}

TEST(RandSeed, LeavesTheExpanderStateAsItFoundIt) {
  const uint32_t before = lcg_exchange_state(77);
  rand_seed(1);
  EXPECT_EQ(lcg_exchange_state(before), 77u);
}

TEST(RandSeed, FirstStateWordsForSeedOne) {
  rand_seed(1);
  EXPECT_EQ(mt_state[0], 0xF05FF3BEu);
  EXPECT_EQ(mt_state[1], 0xCEB60D36u);
  EXPECT_EQ(mt_state[2], 0x689D08B9u);
  EXPECT_EQ(mt_index, 624u);
}

struct FirstDraws {
  uint32_t seed;
  std::vector<uint32_t> expected;
};

TEST(RandU32, FirstDrawsAfterSeeding) {
  const std::vector<FirstDraws> cases = {
      {12345, {1608556184u, 503831964u, 3978533489u}},
      {0, {1389714085u, 190512437u, 792236180u}},
  };
  for (const auto& c : cases) {
    rand_seed(c.seed);
    EXPECT_EQ(draws(3), c.expected) << "seed " << c.seed;
  }
}

TEST(RandU32, NeverSeededIsTheStreamOfSeedZero) {
  rand_reset_unseeded();
  EXPECT_EQ(mt_index, 625u);
  EXPECT_EQ(draws(3), (std::vector<uint32_t>{1389714085u, 190512437u, 792236180u}));
  EXPECT_EQ(rand_draws_since_seed(), 3u);
  EXPECT_EQ(lcg_exchange_state(0), 0u);
}

TEST(RandU32, ReseedingRestartsTheStream) {
  rand_seed(2024);
  const std::vector<uint32_t> first = draws(700);
  rand_seed(99);
  draws(5);
  rand_seed(2024);
  EXPECT_EQ(draws(700), first);
  rand_seed(2024);
  EXPECT_EQ(rand_draws_since_seed(), 0u);
}

// The twister's regeneration and tempering are the published generator's, so
// the standard library's mt19937 loaded with the seeded state must agree over
// several regenerations (draws 1, 625, 1249, ...).
TEST(RandU32, MatchesStandardMt19937FromTheSeededState) {
  rand_seed(1);
  std::stringstream state;
  for (uint32_t word : mt_state) state << word << ' ';
  std::mt19937 reference;
  state >> reference;
  for (int draw = 1; draw <= 3 * 624 + 2; ++draw) {
    ASSERT_EQ(rand_u32(), reference()) << "draw " << draw;
  }
}

TEST(RandU32, DrawsAroundTheRegeneration) {
  struct Case {
    uint64_t draw;
    uint32_t value;
  };
  // Seed 1: 624 is the last word of the first regeneration, 625 word 0 of the second.
  const std::vector<Case> cases = {
      {623, 932947676u}, {624, 4035406320u}, {625, 3320977584u}, {1248, 3142609933u}, {1249, 2032771364u}};
  rand_seed(1);
  uint64_t done = 0;
  for (const auto& c : cases) {
    uint32_t value = 0;
    while (done < c.draw) {
      value = rand_u32();
      ++done;
    }
    EXPECT_EQ(value, c.value) << "draw " << c.draw;
    EXPECT_EQ(rand_draws_since_seed(), c.draw);
  }
}

TEST(RandFloat, EndsOfTheRange) {
  struct Case {
    uint32_t word;
    double expected;
  };
  const std::vector<Case> cases = {
      {0u, 0.0},
      {1u, 2.3283064365386963e-10},
      {0x80000000u, 0.5},
      {0xFFFFFFFFu, 0.9999999997671694},
  };
  for (const auto& c : cases) {
    script_next_draws({c.word});
    EXPECT_EQ(rand_float(), c.expected) << c.word;
  }
  EXPECT_EQ(0.9999999997671694, 1.0 - 0x1p-32);
}

TEST(RandFloat, IsTheWordTimesTwoToTheMinus32) {
  rand_seed(7);
  std::vector<uint32_t> words = draws(1000);
  rand_seed(7);
  for (uint32_t word : words) {
    const double value = rand_float();
    ASSERT_EQ(value, word / 4294967296.0);
    ASSERT_LT(value, 1.0);
  }
}
