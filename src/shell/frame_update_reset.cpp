// The first frame after a reset or the load of a saved game: the windows and graphics start
// over, the music and background sound play again (a sound played by file name from the
// first spare row of its kind), the common events are read again and the map takes one
// update that keeps the saved appearance of its events.
#include <string>
#include <utility>
#include <vector>

#include "game_globals.h"
#include "map/game_map.h"
#include "platform/gfx_surface.h"
#include "presentation/graphic_cache.h"
#include "shell/data_reload.h"
#include "shell/game_main.h"
#include "shell/game_scene.h"

void Game_Scene::FinishResetOrLoad() {
  Game_Globals& g = G();
  Game_Screen& screen = g.GameScreen;
  screen.textInputActive = 0;
  g.TextInputResult = -1;
  choiceWindow.Close();
  ClearGraphicCache();
  BuildSprites();
  choiceWindow.LoadGraphics();
  messageWindow.Close();
  messageWindow.LoadCursorGraphic();

  screen.resetPending = false;
  g.InterpreterAbort = 0;
  g.SoundManager.RestoreAfterResetOrLoad();

  LinkDatabases(g);
  ReloadCommonEvents(g);
  g.GameVariables.CompileCommonEvents();

  if (screen.mapReloadFlag) {
    screen.mapReloadFlag = false;
    g.GameMap.ReloadTiles(g.GameMap.mapId);
  }
  g.GameSystem.MainInterpreter.Reset(true, g.CommonEvents);

  g.KeepSavedAppearance = 1;
  g.GameMap.Update();
  g.KeepSavedAppearance = 0;
  if (screen.hotKeyValue != 0) {
    Gfx_SetDrawScreen(-2);
    Gfx_ClearScreen();
    Gfx_Flip();
    screen.hotKeyValue = 0;
  }
}
