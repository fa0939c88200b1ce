// One frame of the game: the first map, the finish of a reset or load, the updates in the
// order the game-data version asks for, the transfer, the windows and counters, and the
// drawing when the frame timing allows it.
#include <algorithm>

#include "game_globals.h"
#include "interpreter/common_event_runners.h"
#include "map/game_player.h"
#include "platform/mask.h"
#include "platform/timer.h"
#include "platform/win.h"
#include "shell/game_scene.h"
#include "shell/shell_links.h"

namespace {

constexpr int32_t kFrameCounterWrap = 10000000;
constexpr int32_t kTransitionCounterFloor = -10;
// Games whose version word is above this move the player before the interpreters run.
constexpr int32_t kPlayerFirstAfterVersion = 230;
// Entries of GameScreen.frameTimings: the frame loop leaves the pass's start time in the
// newest pass time, which the frame turns into the pass's length.
constexpr size_t kNewestPassTime = 0;

bool StopRequested(const Game_Globals& g) {
  return g.InterpreterAbort != 0 || g.GameScreen.resetPending || g.GameScreen.runState == -1;
}

}  // namespace

void Game_Scene::UpdateFrame() {
  Game_Globals& g = G();
  if (g.GameMap.mapId == -1) {
    ExecuteTransfer();
    if (g.GameScreen.runState == -1) return;
  }
  if (g.GameScreen.resetPending) FinishResetOrLoad();

  g.GameSystem.frameCounter = (g.GameSystem.frameCounter + 1) % kFrameCounterWrap;

  if (g.GameScreen.tilesChanged) {
    g.GameScreen.tilesChanged = false;
    mapRenderer.ReloadTiles();
    if (g.GameSystem.tileMode == 1) mapRenderer.LoadTileImages();
  }

  if (!RunUpdates()) {
    // The frame ends here, but writes marked earlier in it must not wait for a frame that a
    // reset may never run.
    ShellLinks().FlushPendingSaves();
    return;
  }

  ShellLinks().FlushPendingSaves();
  int64_t& passTime = g.GameScreen.frameTimings[kNewestPassTime];
  passTime = Time_GetMicros() - passTime;
  displayOffset = {g.GameMap.scrollX / 4, g.GameMap.scrollY / 4};

  if (g.GameScreen.graphicNamesChanged) {
    for (Game_CharacterSprite& sprite : eventSprites) sprite.LoadGraphics();
  }

  drewLastPass = false;
  if (drawThisPass && !g.GameScreen.screenCaptured) {
    DrawFrame();
    drewLastPass = true;
  }
}

bool Game_Scene::RunUpdates() {
  Game_Globals& g = G();
  Game_Player& player = g.GamePlayer;
  Game_Interpreter& main = g.GameSystem.MainInterpreter;
  // Panorama and fog scroll after the player's movement (new games) or after the windows
  // (old games), each just before the download poll.
  if (g.BasicData.GameDataVersion() > kPlayerFirstAfterVersion) {
    g.GameMap.Update();
    player.Update(0, 1);
    panorama.UpdatePanorama();
    fog.UpdateFog();
    g.NetDownload.Poll();
    main.Update();
    UpdateParallelCommonEvents();
    if (StopRequested(g)) return false;
    player.Update(1, 0);
    UpdateTransferWindowsAndCounters();
  } else {
    g.GameMap.Update();
    main.Update();
    UpdateParallelCommonEvents();
    // A frame that stops early does not poll; the download waits one frame more.
    if (StopRequested(g)) return false;
    player.Update(1, 1);
    UpdateTransferWindowsAndCounters();
    panorama.UpdatePanorama();
    fog.UpdateFog();
    g.NetDownload.Poll();
  }
  return true;
}

void Game_Scene::UpdateTransferWindowsAndCounters() {
  Game_Globals& g = G();
  Game_Screen& screen = g.GameScreen;
  if (screen.transferPending) ExecuteTransfer();
  choiceWindow.Update();
  messageWindow.Update();
  g.PictureList.Update();
  g.SoundManager.Update();
  const int32_t m = g.FrameMultiplier;
  screen.transitionRemaining = std::max(screen.transitionRemaining - m, kTransitionCounterFloor);
  screen.transitionCounter = std::max(screen.transitionRemaining - m, kTransitionCounterFloor);
  if (Win_IsActive()) screen.ConfineMouseCursor(-1);
  g.GameSystem.UpdateScreenTone();
}

void Game_Scene::ReloadWindowGraphics() {
  messageWindow.LoadCursorGraphic();
  choiceWindow.LoadGraphics();
  // A fresh plane, masking nothing until the game fills or stamps it; whether the game made
  // it stays as the mask record says.
  Mask_CreateScreen();
  Mask_SetEnabled(0);
}
