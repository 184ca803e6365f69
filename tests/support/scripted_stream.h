// Lets a test decide exactly what the random stream hands out next.
#pragma once

#include <cstdint>
#include <vector>

// The inverse of the stream's output tempering: the state word that the
// stream turns into this output.
uint32_t untemper(uint32_t output);

// Seeds test_stream() and makes one draw (which fills the state), then plants the
// words so that the next words.size() draws of rand_u32 return exactly them
// (at most 623 words). draws_since_seed() is 1 afterwards.
void script_next_draws(const std::vector<uint32_t>& words);

// rand_float values as the words that give them.
constexpr uint32_t DRAW_ZERO = 0u;              // rand_float() == 0
constexpr uint32_t DRAW_HIGHEST = 0xFFFFFFFFu;  // rand_float() == 1 - 2^-32

// The largest word whose rand_float is strictly below the threshold (a
// threshold in (0, 1]); the word after it is the first that fails a strict test.
uint32_t last_word_below(double threshold);
