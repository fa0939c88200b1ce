#include "shell/frame_timing.h"

#include <algorithm>

#include "platform/sys.h"
#include "platform/timer.h"
#include "shell/game_scene.h"
#include "shell/globals.h"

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
  for (;;) {
    if (Sys_ProcessMessages() != 0) break;
    const int64_t micros = Time_GetMicros();
    // A reading before the stamp (a clock that stepped back) counts as not yet passed.
    if (micros >= scene.lastPassStartMicros &&
        micros - scene.lastPassStartMicros > kPrecisePassMicros) {
      break;
    }
  }
  carry = 0;
  if (scene.drawAccumulator >= 1.0f) scene.drawThisPass = true;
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
    if (++timing.skipRun > 1) {
      scene.drawThisPass = scene.drawAccumulator >= 1.0f;
      timing.skipRun = 0;
      timing.lateMs = 0;
    }
    return;
  }
  if (scene.drewLastPass) {
    // Three drawn frames together take at least threeFrameMs.
    const auto& h = scene.elapsedHistory;
    const int32_t w = std::max(0, scene.threeFrameMs - (h[0] + h[1] + h[2]));
    Time_Wait(w);
    scene.elapsedHistory[0] += w;
    G().GameScreen.frameTimeCarry -= w;
  }
  timing.skipRun = 0;
  if (scene.drawAccumulator >= 1.0f) scene.drawThisPass = true;
}

}  // namespace

void StartFrameTiming(Game_Scene& scene, Game_FrameTiming& timing) {
  timing = Game_FrameTiming();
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
