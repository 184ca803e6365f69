#include "random/random.h"

uint32_t lcg_state = 0;
uint32_t mt_state[624];
uint32_t mt_index = 625;  // above 624: never seeded

namespace {

constexpr int N = 624;
constexpr int M = 397;

// Regenerations since the last seed; the draw count follows from it and mt_index.
uint64_t mt_regenerations = 0;

void mt_regenerate() {
  for (int i = 0; i < N; ++i) {
    const uint32_t y = (mt_state[i] & 0x80000000u) | (mt_state[(i + 1) % N] & 0x7fffffffu);
    mt_state[i] = mt_state[(i + M) % N] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
  }
  mt_index = 0;
  ++mt_regenerations;
}

}  // namespace

uint32_t lcg_exchange_state(uint32_t value) {
  const uint32_t previous = lcg_state;
  lcg_state = value;
  return previous;
}

uint32_t lcg_next() {
  lcg_state = lcg_state * 2147001325u + 715136305u;
  const uint32_t swapped = (lcg_state >> 16) | (lcg_state << 16);
  return swapped ^ 0x31415926u;
}

void rand_seed(uint32_t seed) {
  const uint32_t kept = lcg_exchange_state(seed);
  for (int i = 0; i < N; ++i) mt_state[i] = lcg_next();
  lcg_exchange_state(kept);
  mt_index = N;
  mt_regenerations = 0;
}

uint32_t rand_u32() {
  if (mt_index >= static_cast<uint32_t>(N)) {
    if (mt_index > static_cast<uint32_t>(N)) rand_seed(0);
    mt_regenerate();
  }
  uint32_t y = mt_state[mt_index++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

double rand_float() { return rand_u32() * 2.3283064365386963e-10; }

uint64_t rand_draws_since_seed() {
  if (mt_regenerations == 0) return 0;
  return (mt_regenerations - 1) * N + mt_index;
}

void rand_reset_unseeded() {
  lcg_state = 0;
  mt_index = 625;
  mt_regenerations = 0;
}
