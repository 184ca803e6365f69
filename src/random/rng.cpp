/*
 * Makes the stream's numbers: rand_seed fills the state words from the linear congruential
 * expander, and rand_u32 tempers one word per draw, regenerating the whole block once the index
 * reaches N. An index above N means never seeded, so that first draw seeds with 0 before it
 * regenerates.
 */
#include "random/rng.h"

namespace zorv {

namespace {
constexpr int M = 397;
}  // namespace

void Random::mt_regenerate() {
  for (int i = 0; i < N; ++i) {
    const uint32_t y = (mt_state_[i] & 0x80000000u) | (mt_state_[(i + 1) % N] & 0x7fffffffu);
    mt_state_[i] = mt_state_[(i + M) % N] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
  }
  mt_index_ = 0;
  ++mt_regenerations_;
}

uint32_t Random::lcg_exchange_state(uint32_t value) {
  const uint32_t previous = lcg_state_;
  lcg_state_ = value;
  return previous;
}

uint32_t Random::lcg_next() {
  lcg_state_ = lcg_state_ * 2147001325u + 715136305u;
  const uint32_t swapped = (lcg_state_ >> 16) | (lcg_state_ << 16);
  return swapped ^ 0x31415926u;
}

void Random::rand_seed(uint32_t seed) {
  const uint32_t kept = lcg_exchange_state(seed);
  for (int i = 0; i < N; ++i) mt_state_[i] = lcg_next();
  lcg_exchange_state(kept);
  mt_index_ = N;
  mt_regenerations_ = 0;
}

uint32_t Random::rand_u32() {
  if (mt_index_ >= static_cast<uint32_t>(N)) {
    if (mt_index_ > static_cast<uint32_t>(N)) rand_seed(0);
    mt_regenerate();
  }
  uint32_t y = mt_state_[mt_index_++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

uint64_t Random::draws_since_seed() const {
  if (mt_regenerations_ == 0) return 0;
  // Whole blocks used up plus the place in the current one: after 625 draws, two regenerations and
  // index 1 give 624 + 1.
  return (mt_regenerations_ - 1) * N + mt_index_;
}

}  // namespace zorv
