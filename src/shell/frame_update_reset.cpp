// The first frame after a reset or the load of a saved game: the windows and graphics start
// over, music played by file name is registered again, the common events are read again and
// the map takes one update that keeps the saved appearance of its events.
#include <string>
#include <utility>
#include <vector>

#include "map/game_map.h"
#include "platform/gfx_surface.h"
#include "presentation/graphic_cache.h"
#include "shell/data_reload.h"
#include "shell/game_main.h"
#include "shell/game_scene.h"
#include "shell/globals.h"

namespace {

// Rows of the sound kinds after a reset has taken them over: no sound is playing.
constexpr int32_t kNoSoundRow = -100;
constexpr int32_t kRowPlayedByFileName = -3;
constexpr int32_t kStopRow = -1;
constexpr int32_t kResetFadeFrames = 20;

struct SoundKindState {
  int32_t kind;  // 0 music, 1 background sound (system-database types 1 and 2)
  const std::string& file;
  int32_t volume;
  int32_t speed;
  int32_t third;
};

// The row to play for a sound that was playing row `row`. A sound played by file name (row
// -3 or one of the spare rows) is entered again into the kind's first spare row, so that
// it plays from there; an empty name stops the kind.
int32_t RegisterAgain(int32_t row, const SoundKindState& s) {
  Game_Globals& g = G();
  Game_Screen& screen = g.GameScreen;
  const size_t k = static_cast<size_t>(s.kind);
  const int32_t firstSpare = screen.soundRowCount[k];
  const bool byName = row == kRowPlayedByFileName || (firstSpare >= 0 && row >= firstSpare);
  if (!byName) return row;
  if (s.file.empty() || firstSpare < 0) return kStopRow;
  Game_Database& db = g.SystemDatabase;
  const int32_t type = s.kind + 1;
  db.SetString(type, firstSpare, 0, s.file);
  db.SetNumber(type, firstSpare, 1, s.volume);
  db.SetNumber(type, firstSpare, 2, s.speed);
  db.SetNumber(type, firstSpare, 3, s.third);
  // The sound manager loads the file into that row here once it exists.
  ++screen.fileSoundRing[k];
  return firstSpare;
}

void RestartSounds() {
  Game_Globals& g = G();
  Game_System& system = g.GameSystem;
  const int32_t m0 = system.currentBgmRow;
  const int32_t b0 = system.currentBgsRow;
  system.currentBgmRow = system.currentBgsRow = kNoSoundRow;
  const int32_t m = RegisterAgain(
      m0, {0, system.currentBgmFile, system.bgmVolume, system.bgmSpeed, system.bgmLoopStart});
  const int32_t b = RegisterAgain(
      b0, {1, system.currentBgsFile, system.bgsVolume, system.bgsSpeed, system.bgsLoopStart});
  if (Game_MapSoundPort* port = MapSoundPort()) {
    port->Play(0, m, kResetFadeFrames, 0, -1);
    port->Play(1, b, kResetFadeFrames, 0, -1);
  }
}

}  // namespace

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
  RestartSounds();

  LinkDatabases(g);
  ReloadCommonEvents(g);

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
