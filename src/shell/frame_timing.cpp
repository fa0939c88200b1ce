#include "shell/frame_timing.h"

#include <algorithm>

#include "game_globals.h"
#include "platform/sys.h"
#include "platform/timer.h"
#include "shell/game_scene.h"

namespace {

void ShiftElapsed(std::array<int32_t, 3>& history, int32_t newest) {
  history[2] = history[1];
  history[1] = history[0];
  history[0] = newest;
}

void WaitPrecise(Game_Scene& scene) {
  int32_t& carry = G().GameScreen.frameTimeCarry;
  ShiftElapsed(scene.elapsedHistory, Time_GetMs() - scene.lastPassStartMs);
  Time_Wait(std::max(0, carry + 16 - scene.elapsedHistory[0]));
  // Until more than kPrecisePassMicros have passed since the stamp; a reading before the
  // stamp (a clock that stepped back) counts as not yet passed.
  Sys_ProcessMessagesUntil(scene.lastPassStartMicros + kPrecisePassMicros + 1);
  carry = 0;
  if (scene.drawAccumulator >= 1.0f) scene.drawThisPass = true;
}

// Waits until the clock reads `due` (µs): a coarse wait to within a millisecond, then a
// spin on the microsecond clock that keeps the window's messages flowing. The whole
// milliseconds waited.
int32_t WaitUntil(int64_t due) {
  const int32_t startMs = Time_GetMs();
  const int64_t ahead = due - Time_GetMicros();
  if (ahead >= 2000) Time_Wait(static_cast<int>(ahead / 1000) - 1);
  Sys_ProcessMessagesUntil(due);
  return Time_GetMs() - startMs;
}

// The next pass on time: passes follow a schedule of three per threeFrameMs (or one per
// frameLengthMs while a replay is fast-forwarded), so each is shown one frame after the
// one before it, evenly, at the rate the frame lengths give.
void WaitForSchedule(Game_Scene& scene, Game_FrameTiming& timing) {
  const int64_t threeFrames = scene.frameLengthMs == scene.baseFrameMs
                                  ? int64_t{scene.threeFrameMs} * 1000
                                  : int64_t{scene.frameLengthMs} * 3000;
  if (timing.scheduledPasses == 0 || timing.scheduleThreeFrames != threeFrames) {
    timing.scheduleStart = scene.lastPassStartMicros;
    timing.scheduledPasses = 0;
    timing.scheduleThreeFrames = threeFrames;
  }
  ++timing.scheduledPasses;
  int64_t due = timing.scheduleStart + timing.scheduledPasses * threeFrames / 3;
  const int64_t now = Time_GetMicros();
  if (now - due > threeFrames / 3) {
    // More than a frame behind the schedule (a long pass that still counted as on time):
    // the schedule starts afresh here instead of hurrying through the passes it missed.
    timing.scheduleStart = now;
    timing.scheduledPasses = 0;
    due = now;
  }
  const int32_t waited = WaitUntil(due);
  scene.elapsedHistory[0] += waited;
  G().GameScreen.frameTimeCarry -= waited;
}

void WaitCatchUp(Game_Scene& scene, Game_FrameTiming& timing) {
  const int32_t now = Time_GetMs();
  const int32_t late = now - scene.frameLengthMs - scene.lastPassStartMs;
  if (scene.drewLastPass) {
    timing.lateMs += std::max(0, late);
  } else {
    timing.lateMs = late;  // measured afresh after a pass that did not draw
  }
  ShiftElapsed(scene.elapsedHistory, now - scene.lastPassStartMs);
  if (timing.lateMs > 0) {
    timing.scheduledPasses = 0;  // behind: the schedule starts again when on time
    if (++timing.skipRun > 1) {
      scene.drawThisPass = scene.drawAccumulator >= 1.0f;
      timing.skipRun = 0;
      timing.lateMs = 0;
    }
    return;
  }
  WaitForSchedule(scene, timing);
  timing.skipRun = 0;
  if (scene.drawAccumulator >= 1.0f) scene.drawThisPass = true;
}

}  // namespace

void StartFrameTiming(Game_Scene& scene, Game_FrameTiming& timing) {
  timing = Game_FrameTiming();
  scene.drawThisPass = false;
  scene.drewLastPass = false;
  scene.drawAccumulator = 0.0f;
  scene.lastPassStartMs = Time_GetMs();
  // Also the microsecond stamp: a loop entered again after a reset may start in the precise
  // mode, whose first spin must not measure from the previous run's last pass.
  scene.lastPassStartMicros = Time_GetMicros();
  const int32_t m = G().FrameMultiplier;
  scene.baseFrameMs = static_cast<int32_t>(m * 16.6 + 0.5);
  scene.frameLengthMs = scene.baseFrameMs;
  scene.elapsedHistory.fill(scene.baseFrameMs);
  scene.threeFrameMs = static_cast<int32_t>(m * 16.6 * 3 + 0.5);
}

void WaitForNextPass(Game_Scene& scene, Game_FrameTiming& timing) {
  Game_Globals& g = G();
  scene.drawThisPass = false;
  scene.drawAccumulator += g.GameSystem.frameStep;
  if (g.GameScreen.measuredFps >= kPreciseModeFps) {
    WaitPrecise(scene);
    timing.scheduledPasses = 0;
  } else {
    WaitCatchUp(scene, timing);
  }
  scene.lastPassStartMs = Time_GetMs();
  scene.lastPassStartMicros = Time_GetMicros();
}

void StampPassStart() {
  Game_Screen& screen = G().GameScreen;
  auto& times = screen.frameTimings;
  for (size_t i = 4; i > 0; --i) times[i] = times[i - 1];
  times[0] = Time_GetMicros();
  screen.frameStartTime = times[0];
}
