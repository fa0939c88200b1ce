// The game's random numbers: every random variable, random move and the like draws from
// this one generator, the Park-Miller minimal standard (multiplier 16807, modulus
// 2^31 - 1), so that a key recording replays the same game.
#pragma once

#include <cstdint>

// Mode 0 draws the next number (1..2,000,000,000: larger steps are skipped); mode 2 sets
// the seed to `value` and returns it; any other mode returns the seed unchanged. In every
// mode a seed of 0 is replaced by the tick count (1 when the tick count is 0), which is
// then returned.
uint32_t NextRandom(int mode, uint32_t value = 0);
