/*
 * Pins the random stream from seeding to output: the seed expander, the state words it produces,
 * the 32-bit draws and their scaling to [0, 1). The tests share the one stream behind
 * test_stream(), so each first puts it into a known state by seeding, exchanging the expander
 * state, planting words or assigning a new Random. Fixed values pin the start of the stream, and
 * the standard library's engine checks the long run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

#include "random/noise.h"
#include "random/rng.h"
#include "support/scripted_stream.h"
#include "support/test_support.h"

using namespace zorv;

namespace {

std::vector<uint32_t> draws(int count) {
  std::vector<uint32_t> out;
  for (int i = 0; i < count; ++i) out.push_back(test_stream().rand_u32());
  return out;
}

}  // namespace

// The value returned and the state left behind are different words. The second exchange reads the
// state reached and puts the earlier one back.
TEST(SeedExpander, StepFromStateOne) {
  const uint32_t before = test_stream().lcg_exchange_state(1);
  EXPECT_EQ(test_stream().lcg_next(), 0xF05FF3BEu);
  EXPECT_EQ(test_stream().lcg_exchange_state(before), 0xAA98C11Eu);
}

// 77 is an arbitrary marker: seeding must hand it back unchanged.
TEST(RandSeed, LeavesTheExpanderStateAsItFoundIt) {
  const uint32_t before = test_stream().lcg_exchange_state(77);
  test_stream().rand_seed(1);
  EXPECT_EQ(test_stream().lcg_exchange_state(before), 77u);
}

// Word 0 equals the expander's first output from state 1, as pinned above. Index 624 means that
// all words are used up, so the next draw regenerates them.
TEST(RandSeed, FirstStateWordsForSeedOne) {
  test_stream().rand_seed(1);
  EXPECT_EQ(test_stream().mt_state()[0], 0xF05FF3BEu);
  EXPECT_EQ(test_stream().mt_state()[1], 0xCEB60D36u);
  EXPECT_EQ(test_stream().mt_state()[2], 0x689D08B9u);
  EXPECT_EQ(test_stream().mt_index(), 624u);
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
    test_stream().rand_seed(c.seed);
    EXPECT_EQ(draws(3), c.expected) << "seed " << c.seed;
  }
}

// Index 625 marks a stream that was never seeded. Its first draw seeds it with 0, and that hidden
// seeding does not count as a draw.
TEST(RandU32, NeverSeededIsTheStreamOfSeedZero) {
  test_stream() = Random();
  EXPECT_EQ(test_stream().mt_index(), 625u);
  EXPECT_EQ(draws(3), (std::vector<uint32_t>{1389714085u, 190512437u, 792236180u}));
  EXPECT_EQ(test_stream().draws_since_seed(), 3u);
  EXPECT_EQ(test_stream().lcg_exchange_state(0), 0u);
}

// 700 draws pass the regeneration at draw 625, so the comparison covers two fillings of the state.
// The five draws from seed 99 leave the index partway, which reseeding must reset.
TEST(RandU32, ReseedingRestartsTheStream) {
  test_stream().rand_seed(2024);
  const std::vector<uint32_t> first = draws(700);
  test_stream().rand_seed(99);
  draws(5);
  test_stream().rand_seed(2024);
  EXPECT_EQ(draws(700), first);
  test_stream().rand_seed(2024);
  EXPECT_EQ(test_stream().draws_since_seed(), 0u);
}

// The twister's regeneration and tempering are the published generator's, so
// the standard library's mt19937 loaded with the seeded state must agree over
// several regenerations (draws 1, 625, 1249, ...).
TEST(RandU32, MatchesStandardMt19937FromTheSeededState) {
  // The words are copied before any draw, as decimal text that the engine can read, so both
  // generators regenerate at draw 1.
  test_stream().rand_seed(1);
  std::stringstream state;
  for (int i = 0; i < 624; ++i) state << test_stream().mt_state()[i] << ' ';
  std::mt19937 reference;
  state >> reference;
  for (int draw = 1; draw <= 3 * 624 + 2; ++draw) {
    ASSERT_EQ(test_stream().rand_u32(), reference()) << "draw " << draw;
  }
}

// The draw counter carries over between cases, so they must be in ascending order of draw.
TEST(RandU32, DrawsAroundTheRegeneration) {
  struct Case {
    uint64_t draw;
    uint32_t value;
  };
  // Seed 1: 624 is the last word of the first regeneration, 625 word 0 of the second.
  const std::vector<Case> cases = {
      {623, 932947676u}, {624, 4035406320u}, {625, 3320977584u}, {1248, 3142609933u}, {1249, 2032771364u}};
  test_stream().rand_seed(1);
  uint64_t done = 0;
  for (const auto& c : cases) {
    uint32_t value = 0;
    while (done < c.draw) {
      value = test_stream().rand_u32();
      ++done;
    }
    EXPECT_EQ(value, c.value) << "draw " << c.draw;
    EXPECT_EQ(test_stream().draws_since_seed(), c.draw);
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
  // The scripted word is exactly what the next draw returns: 0x80000000 / 2^32 gives 0.5.
  for (const auto& c : cases) {
    script_next_draws({c.word});
    EXPECT_EQ(test_stream().rand_float(), c.expected) << c.word;
  }
  EXPECT_EQ(0.9999999997671694, 1.0 - 0x1p-32);
}

// Seeding twice with 7 pairs each float with its word, which also shows that a float uses up one
// draw. A double holds any 32-bit word exactly and dividing by 2^32 loses nothing, so equality is
// exact.
TEST(RandFloat, IsTheWordTimesTwoToTheMinus32) {
  test_stream().rand_seed(7);
  std::vector<uint32_t> words = draws(1000);
  test_stream().rand_seed(7);
  for (uint32_t word : words) {
    const double value = test_stream().rand_float();
    ASSERT_EQ(value, word / 4294967296.0);
    ASSERT_LT(value, 1.0);
  }
}
