// A stand-in for the random stream's draws, linked in place of the real ones: it hands
// out a script of draws, then one value for ever, and counts what it handed out.
#pragma once

#include <cstdint>
#include <vector>

void script_draws(std::vector<uint32_t> first, uint32_t then);
uint64_t scripted_draws_made();
