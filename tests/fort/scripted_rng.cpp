#include "scripted_rng.h"

#include <cstddef>
#include <utility>

#include "random/random.h"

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

uint32_t rand_u32() {
  ++draws_made;
  if (next_in_script < script.size()) return script[next_in_script++];
  return after_script;
}
