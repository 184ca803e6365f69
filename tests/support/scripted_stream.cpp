#include "support/scripted_stream.h"

#include <cmath>
#include <cstdlib>

#include "support/test_support.h"

uint32_t untemper(uint32_t y) {
  y ^= y >> 18;
  y ^= (y << 15) & 0xefc60000u;
  // The two remaining steps each feed on their own output: a few rounds fix
  // all 32 bits.
  uint32_t x = y;
  for (int i = 0; i < 5; ++i) x = y ^ ((x << 7) & 0x9d2c5680u);
  uint32_t w = x;
  for (int i = 0; i < 3; ++i) w = x ^ (w >> 11);
  return w;
}

void script_next_draws(const std::vector<uint32_t>& words) {
  if (words.size() > 623) std::abort();
  zorv::Random& stream = test_stream();
  stream.rand_seed(1);
  stream.rand_u32();
  for (size_t i = 0; i < words.size(); ++i) stream.plant_state_word(stream.mt_index() + i, untemper(words[i]));
}

uint32_t last_word_below(double threshold) {
  return static_cast<uint32_t>(std::ceil(threshold * 0x1p32) - 1);
}
