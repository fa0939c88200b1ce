// The frame loop: each pass waits for the time of the next frame, shows the picture drawn
// in the previous pass, reads input, runs one frame, serves the hot keys and counts the
// frame rate (timing: frame_timing.cpp).
#include "game_globals.h"
#include "platform/gfx_surface.h"
#include "platform/inp.h"
#include "platform/sys.h"
#include "platform/timer.h"
#include "shell/frame_rate.h"
#include "shell/frame_timing.h"
#include "shell/game_scene.h"
#include "shell/hot_keys.h"
#include "shell/shell_links.h"
#include "sound/sound_lifecycle.h"

namespace {

void CloseWindows(Game_Scene& scene) {
  scene.messageWindow.Close();
  scene.choiceWindow.Close();
}

void StartFrameLoop(Game_Scene& scene, Game_FrameTiming& timing) {
  StartFrameTiming(scene, timing);
  scene.BuildSprites();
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
  Game_FrameTiming timing;
  StartFrameLoop(*this, timing);
  for (;;) {
    Sys_BeginPass();
    if (Sys_ProcessMessages() != 0) return;
    WaitForNextPass(*this, timing);
    if (drewLastPass) Gfx_Flip();
    g.GameInput.Update();
    if (g.ReplayPlayback && g.ReplayFinished) {
      g.ReplayPlayback = false;
      g.ReplayFinished = false;
      g.GameScreen.runState = 0;
      CloseWindows(*this);
      return;
    }
    StampPassStart();
    UpdateFrame();
    if (g.GameScreen.runState == -1) return;
    ServeHotKeysAfterFrame();
    CountFrameRate(true);
    if (g.GameScreen.runState != 1) {
      // A reset or the end: no window stays open, and no interpreter waits for one; no
      // sound plays on.
      CloseWindows(*this);
      StopSoundsAtLoopEnd();
      return;
    }
    // The live keys, not the replayed ones: confirm fast-forwards a replay (with sub held,
    // faster still) and cancel ends it.
    frameLengthMs = baseFrameMs;
    if (g.ReplayPlayback) {
      if (g.GameInput.confirmLive) frameLengthMs = g.GameInput.subLive ? 1 : 5;
      if (g.GameInput.cancelLive) g.ReplayFinished = true;
    }
  }
}
