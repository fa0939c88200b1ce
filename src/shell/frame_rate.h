// The frame-rate counter: passes per second over the last two half-second windows, and the
// game's whole-seconds clock.
#pragma once

#include <array>
#include <cstdint>

struct Game_FrameRateCounter {
  bool started = false;
  int32_t windowStartMs = 0;  // start of the current half-second window
  int32_t passesInWindow = 0;
  std::array<int32_t, 2> windowCounts{};
  int32_t windowIndex = 0;
  int32_t secondStartMs = 0;  // start of the current second
};

// With `countPass` (the frame loop) one pass is counted; without (the status line) only the
// clocks and the result move on. Writes GameScreen.measuredFps, GameScreen.frameValue (the
// start of the current second) and GameSystem.secondsClock.
void CountFrameRate(bool countPass);
