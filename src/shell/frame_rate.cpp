/*
 * Counts passes in alternating half-second windows and advances the whole-seconds clock, carrying
 * any part of a second forward.
 */
#include "shell/frame_rate.h"

#include "game_globals.h"
#include "platform/timer.h"

void CountFrameRate(bool countPass) {
  Game_Globals& g = G();
  Game_FrameRateCounter& c = g.FrameRate;
  const int32_t now = Time_GetMs();
  if (!c.started) {
    c.started = true;
    c.windowStartMs = now;
    c.secondStartMs = now;
  }
  if (countPass) {
    ++c.passesInWindow;
    if (now - c.windowStartMs >= 500) {
      c.windowCounts[c.windowIndex] = c.passesInWindow;
      // The windows alternate, so the measured rate sums the last two completed halves: 30 and 29
      // passes give 59.
      c.windowIndex = 1 - c.windowIndex;
      c.passesInWindow = 0;
      c.windowStartMs = now;
    }
  }
  const int32_t sinceSecond = now - c.secondStartMs;
  if (sinceSecond >= 1000) {
    const int32_t seconds = sinceSecond / 1000;
    g.GameSystem.secondsClock += seconds;
    // Only whole seconds are taken: 2,400 ms since the second's start adds 2 seconds and leaves
    // 400 ms to carry.
    c.secondStartMs += seconds * 1000;
  }
  g.GameScreen.frameValue = c.secondStartMs;
  g.GameScreen.measuredFps = c.windowCounts[0] + c.windowCounts[1];
}
