// The timing of the frame loop: when a pass starts and whether it may draw. Two modes,
// chosen by the measured rate: a precise 60-per-second mode (a coarse wait, then a spin on
// the microsecond clock to 16,650 µs) while the machine keeps up with 54 passes a second or
// more, and a catch-up mode that skips drawing while it falls behind, at most one pass in
// two. On time, the catch-up mode starts passes on a schedule of three per threeFrameMs
// (50 ms at 60 frames a second, 100 at 30), so frames are shown evenly a frame apart; the
// schedule starts afresh after a late pass. Drawing follows an accumulator fed with the
// frame step, so the frame-skip setting draws every pass, every second or every fourth pass.
#pragma once

#include <cstdint>

class Game_Scene;

// Locals of one run of the frame loop.
struct Game_FrameTiming {
  int32_t lateMs = 0;   // catch-up mode: how far behind (may be negative: ahead)
  int32_t skipRun = 0;  // passes skipped in a row while behind
  // Catch-up mode on time: pass n of the schedule is due at scheduleStart + n x
  // scheduleThreeFrames / 3 (µs); no schedule while scheduledPasses is 0.
  int64_t scheduleStart = 0;
  int64_t scheduledPasses = 0;
  int64_t scheduleThreeFrames = 0;
};

inline constexpr int kPreciseModeFps = 54;
inline constexpr int64_t kPrecisePassMicros = 16650;

// Entry of the frame loop: every timing field afresh (no pass drew yet, none draws), the
// accumulator, the pass stamp and the frame lengths from FrameMultiplier (17 and 50 ms at
// 60 frames a second, 33 and 100 at 30).
void StartFrameTiming(Game_Scene& scene, Game_FrameTiming& timing);

// Steps 2 to 5 of a pass: clears drawThisPass, feeds the accumulator with the frame step,
// waits as the mode asks and decides drawThisPass, then stamps the pass start
// (lastPassStartMs and lastPassStartMicros). A window that goes away during the precise
// mode's spin ends the spin; the loop notices it at its next message check.
void WaitForNextPass(Game_Scene& scene, Game_FrameTiming& timing);

// The newest pass time holds the pass's start until the frame turns it into its length;
// the frame's command budget measures from the same moment. Called before each frame.
void StampPassStart();
