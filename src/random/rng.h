// The seeded random stream every stage draws from, one object per map: a
// Mersenne twister whose state is filled by a small linear congruential seed
// expander. Its outputs depend on the exact order of all draws, which is why
// every stage keeps a fixed order of draws.
#pragma once

#include <cstdint>

namespace zorv {

class Random {
 public:
  // A stream starts never seeded; its first draw then seeds with 0.
  Random() = default;
  explicit Random(uint32_t seed) { rand_seed(seed); }

  void rand_seed(uint32_t seed);
  uint32_t rand_u32();
  // u / 2^32 for the next rand_u32 draw u: exact, never 1.
  double rand_float() { return rand_u32() * 2.3283064365386963e-10; }

  // Draws made since the last rand_seed (an unseeded first draw seeds with 0).
  // Derived from the regeneration count, so the draw path pays nothing for it.
  uint64_t draws_since_seed() const;

  // The seed expander, open for its own tests.
  uint32_t lcg_exchange_state(uint32_t value);
  uint32_t lcg_next();
  uint32_t lcg_state() const { return lcg_state_; }
  const uint32_t* mt_state() const { return mt_state_; }
  uint32_t mt_index() const { return mt_index_; }
  // For tests that script what the stream hands out: replaces state word i.
  void plant_state_word(uint32_t i, uint32_t word) { mt_state_[i % N] = word; }

 private:
  static constexpr int N = 624;
  void mt_regenerate();

  uint32_t lcg_state_ = 0;
  uint32_t mt_state_[N] = {};
  uint32_t mt_index_ = N + 1;  // above N: never seeded
  // Unused where a test defines the members over a script of draws instead.
  [[maybe_unused]] uint64_t mt_regenerations_ = 0;
};

}  // namespace zorv
