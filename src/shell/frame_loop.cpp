// The frame loop: each pass waits for the time of the next frame, shows the picture drawn
// in the previous pass, reads input, runs one frame, serves the hot keys and counts the
// frame rate. Two timing modes: a precise 60-per-second mode with a short busy wait while
// the machine keeps up (54 passes a second or more), and a catch-up mode that skips
// drawing when it falls behind.
#include <algorithm>

#include "platform/gfx_surface.h"
#include "platform/inp.h"
#include "platform/sys.h"
#include "platform/timer.h"
#include "shell/frame_rate.h"
#include "shell/game_scene.h"
#include "shell/globals.h"
#include "shell/shell_links.h"

namespace {

constexpr int32_t kPreciseModeFps = 54;
constexpr int64_t kPrecisePassMicros = 16650;

// GameScreen.frameTimings: [0] the carried frame time (ms, only ever 0 or negative), [1..5]
// the processing times of the last five passes (µs, newest first).
int64_t& FrameTimeCarry() { return G().GameScreen.frameTimings[0]; }

void ShiftPassTimes(int64_t nowMicros) {
  auto& t = G().GameScreen.frameTimings;
  for (size_t i = t.size() - 1; i > 1; --i) t[i] = t[i - 1];
  t[1] = nowMicros;
}

void ShiftElapsed(std::array<int32_t, 3>& history, int32_t newest) {
  history[2] = history[1];
  history[1] = history[0];
  history[0] = newest;
}

// Precise mode: a coarse wait, then a spin on the microsecond clock to 16,650 µs.
// False when the window went away during the wait.
bool WaitPrecise(Game_Scene& scene) {
  const int32_t now = Time_GetMs();
  ShiftElapsed(scene.elapsedHistory, now - scene.lastPassStartMs);
  const int64_t wait = FrameTimeCarry() + 16 - scene.elapsedHistory[0];
  Time_Wait(static_cast<int>(std::max<int64_t>(0, wait)));
  for (;;) {
    if (Sys_ProcessMessages() != 0) return false;
    const int64_t micros = Time_GetMicros();
    if (micros >= scene.lastPassStartMicros &&
        micros - scene.lastPassStartMicros > kPrecisePassMicros) {
      break;
    }
  }
  FrameTimeCarry() = 0;
  if (scene.drawAccumulator >= 1.0f) scene.drawThisPass = true;
  return true;
}

// Catch-up mode: while behind, at most one pass in two skips its drawing; on time, three
// drawn frames together take at least threeFrameMs.
void WaitCatchUp(Game_Scene& scene, int32_t& lateMs, int32_t& skipRun) {
  const int32_t now = Time_GetMs();
  const int32_t late = now - scene.frameLengthMs - scene.lastPassStartMs;
  if (scene.drewLastPass) {
    lateMs += std::max(0, late);
  } else {
    lateMs = late;  // lateness is measured afresh after a pass that did not draw
  }
  ShiftElapsed(scene.elapsedHistory, now - scene.lastPassStartMs);
  if (lateMs > 0) {
    ++skipRun;
    if (skipRun > 1) {
      scene.drawThisPass = scene.drawAccumulator >= 1.0f;
      skipRun = 0;
      lateMs = 0;
    }
    return;
  }
  if (scene.drewLastPass) {
    const int32_t sum = scene.elapsedHistory[0] + scene.elapsedHistory[1] + scene.elapsedHistory[2];
    const int32_t w = std::max(0, scene.threeFrameMs - sum);
    Time_Wait(w);
    scene.elapsedHistory[0] += w;
    FrameTimeCarry() -= w;
  }
  skipRun = 0;
  if (scene.drawAccumulator >= 1.0f) scene.drawThisPass = true;
}

void StartFrameLoop(Game_Scene& scene) {
  scene.drawAccumulator = 0.0f;
  scene.lastPassStartMs = Time_GetMs();
  const int32_t m = G().FrameMultiplier;
  scene.baseFrameMs = static_cast<int32_t>(m * 16.6 + 0.5);
  scene.frameLengthMs = scene.baseFrameMs;
  scene.elapsedHistory.fill(scene.baseFrameMs);
  scene.threeFrameMs = static_cast<int32_t>(m * 16.6 * 3 + 0.5);
  Sys_ProcessMessages();
  Sys_ProcessMessages();
  Game_Input& input = G().GameInput;
  // A hat switch that is not centred when the loop starts (a stuck or absent-but-reporting
  // hat) is not trusted as a direction until it has once read centred.
  input.povTrusted = true;
  Inp_PadDirectState pad;
  Inp_GetPadDirectState(1, pad);
  input.povTrusted = pad.pov[0] == -1;
}

}  // namespace

void Game_Scene::RunFrameLoop() {
  Game_Globals& g = G();
  StartFrameLoop(*this);
  int32_t lateMs = 0;
  int32_t skipRun = 0;
  for (;;) {
    Sys_BeginPass();
    if (Sys_ProcessMessages() != 0) return;
    drawThisPass = false;
    drawAccumulator += g.GameSystem.frameStep;
    if (g.GameScreen.measuredFps >= kPreciseModeFps) {
      if (!WaitPrecise(*this)) return;
    } else {
      WaitCatchUp(*this, lateMs, skipRun);
    }
    lastPassStartMs = Time_GetMs();
    lastPassStartMicros = Time_GetMicros();
    if (drewLastPass) Gfx_Flip();
    g.GameInput.Update();
    if (g.ReplayPlayback && g.ReplayFinished) {
      g.ReplayPlayback = false;
      g.ReplayFinished = false;
      g.GameScreen.runState = 0;
      return;
    }
    ShiftPassTimes(Time_GetMicros());
    UpdateFrame();
    if (g.GameScreen.runState == -1) return;
    ShellLinks().HandleHotKeys();
    CountFrameRate(true);
    if (g.GameScreen.runState != 1) return;
    frameLengthMs = baseFrameMs;
    if (g.ReplayPlayback) {
      if (g.GameInput.confirmLive) frameLengthMs = g.GameInput.subLive ? 1 : 5;
      if (g.GameInput.cancelLive) g.ReplayFinished = true;
    }
  }
}
