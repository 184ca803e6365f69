#include "scripted_rng.h"

#include <cstddef>
#include <cstdlib>
#include <utility>

#include "random/noise.h"
#include "random/rng.h"


namespace {

std::vector<uint32_t> script;
size_t next_in_script = 0;
uint32_t after_script = 0;
uint64_t draws_made = 0;

}  // namespace

void script_draws(std::vector<uint32_t> first, uint32_t then) {
  script = std::move(first);
  next_in_script = 0;
  after_script = then;
  draws_made = 0;
}

uint64_t scripted_draws_made() { return draws_made; }

// Every member the stream's own file defines is defined here, so the linker
// never needs that file: the fort sees only the script.
void zorv::Random::rand_seed(uint32_t) { draws_made = 0; }
uint64_t zorv::Random::draws_since_seed() const { return draws_made; }
uint32_t zorv::Random::lcg_exchange_state(uint32_t) { std::abort(); }
uint32_t zorv::Random::lcg_next() { std::abort(); }
void zorv::Random::mt_regenerate() { std::abort(); }

uint32_t zorv::Random::rand_u32() {
  ++draws_made;
  if (next_in_script < script.size()) return script[next_in_script++];
  return after_script;
}
