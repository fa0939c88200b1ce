// The outer reset loop and the inner main loop. A reset never destroys the global objects:
// it assigns freshly constructed defaults to them.
#include "data/common_event.h"
#include "data/database.h"
#include "data/tileset.h"
#include "game_globals.h"
#include "interpreter/game_random.h"
#include "map/map_interpreter_link.h"
#include "platform/gfx_surface.h"
#include "platform/sys.h"
#include "platform/win.h"
#include "presentation/font_cache.h"
#include "presentation/graphic_cache.h"
#include "shell/data_reload.h"
#include "shell/game_input.h"
#include "shell/game_main.h"
#include "shell/game_scene.h"
#include "shell/shell_links.h"
#include "shell/status_line.h"
#include "sound/sound_lifecycle.h"

namespace {

constexpr size_t kStringPlayerGraphic = 7;  // Game.dat: file name of the player's graphic

void ReloadGameDat() {
  Game_Globals& g = G();
  const Game_BasicDataLoad found = g.BasicData.LoadFile(g.DataPath + "BasicData/Game.dat", false);
  // The program folder's copy stands in; "not found" is said only when neither file is
  // there (a damaged one was named by the start-up).
  if (found != Game_BasicDataLoad::Loaded) {
    g.BasicData.LoadFile(g.ProgramFolder + "Game.dat", found == Game_BasicDataLoad::NotFound);
  }
  const auto& bytes = g.BasicData.settingBytes;
  g.ScreenScaleFilter = bytes[18];
  g.RunInBackground = bytes[19];
  Win_SetRunInBackground(g.RunInBackground);
  Win_SetMouseCursorShown(g.GameSystem.mouseCursorShown);
}

bool LoadCommonEventsAndNames() {
  Game_Globals& g = G();
  // Read over the previous list, whose command lists keep their storage: a reset then reads
  // and compiles them with no allocation per command. A failed load leaves no stale record.
  const bool loaded =
      LoadCommonEvents(g.DataPath + "BasicData/CommonEvent.dat", g.CommonEvents) != 0;
  if (!loaded) g.CommonEvents.clear();
  IndexCommonEventNames(g);
  return loaded;
}

int32_t SystemRowCount(int32_t type) {
  const Game_Database& db = G().SystemDatabase;
  if (type < 0 || type >= db.TypeCount()) return -1;
  return static_cast<int32_t>(db.typeData[type].rows.size());
}

}  // namespace

bool ResetPass(Game_Scene& scene, bool firstPass) {
  Game_Globals& g = G();
  // The table's handles die with every graphic below; it is emptied first so that nothing
  // draws through a stale slot.
  Gfx_SetDrawScreen(-2);
  ClearGraphicCache();
  Gfx_DeleteAllGraphs(0);
  Gfx_DeleteAllSoftImages();
  // The plane is cleared, not deleted: a game that made it keeps it across resets.
  g.MaskScreen.Clear();
  g.PictureList.Clear(true);
  scene.ReloadWindowGraphics();

  ReloadGameDat();
  if (!LoadCommonEventsAndNames()) return false;
  ShowStartupTitle(2);
  ReplaceSoundManager();

  g.InterpreterAbort = 0;
  if (g.ReplayPlayback && !g.GameReplay.values.empty()) {
    NextRandom(2, static_cast<uint32_t>(g.GameReplay.values.front()));
  } else {
    g.GameReplay = Game_Replay();
  }
  // Start-up has just read the databases; test play reads them again to pick up edits.
  if (!firstPass || g.TestPlayMode) LoadDatabases(false);

  SetUpFonts();
  LoadTextIcons();
  // The fresh record first, then its work screens, so no screen is made only to be lost.
  g.GameScreen = Game_Screen(g.BasicData.GameDataVersion());
  g.GameScreen.CreateWorkScreens();
  for (int k = 0; k < 3; ++k) {
    const int32_t rows = SystemRowCount(k + 1);
    g.GameScreen.soundRowCount[k] = rows - 10;
    g.GameScreen.fileSoundRing[k] = 0;
  }

  g.VariableDatabase = Game_Database();
  g.VariableDatabase.Load("BasicData/CDataBase");
  g.GameVariables = Game_Variables();
  Game_SystemEnvironment env = Game_SystemEnvironment::FromGlobals();
  env.frameSkipIndex = g.FrameSkipIndex;
  g.GameSystem = Game_System(env);
  // A fresh player takes the character settings of Game.dat (step size, standing pattern,
  // half-cell allowance) and the player's graphic named there.
  g.GamePlayer = Game_Player(g.BasicData);
  g.GamePlayer.SetGraphic(g.BasicData.settingStrings[kStringPlayerGraphic]);
  g.GameMap = Game_Map();
  g.PictureList = Game_PictureList();
  ResetInputState(g.GameInput);
  g.GameVariables.ResetFromGame();
  for (int32_t n = 1; n <= 4; ++n) g.GameVariables.SetSystemVariable(n, -1);

  // The frame step follows the frame-skip setting (clamped by the system defaults).
  g.FrameSkipIndex = g.GameSystem.SetDefaults(env);
  g.GameScreen.runState = 1;
  g.GameMap.mapId = -1;
  g.GameScreen.transferPending = false;
  g.GameScreen.transferMap = g.SystemDatabase.GetNumber(7, 0, 0);
  g.GameScreen.transferX = g.SystemDatabase.GetNumber(7, 0, 1) * 2;
  g.GameScreen.transferY = g.SystemDatabase.GetNumber(7, 0, 2) * 2;
  LoadTileSets(g.GameMap.tileSets);
  if (g.TestPlayMode) {
    BuildDatabaseNameMaps();
    g.GameScreen.statusLineMode = 1;
  } else {
    g.GameScreen.statusLineMode = -10;
  }
  ShowStartupTitle(3);
  g.GameVariables.CompileCommonEvents();
  ShowStartupTitle(4);
  g.GameSystem.MainInterpreter.Reset(true, g.CommonEvents);
  InstallMapInterpreterLink();
  LinkDatabases(g);
  return true;
}

bool RunMainLoop(Game_Scene& scene) {
  Game_Globals& g = G();
  bool firstPass = true;
  for (;;) {
    // Writes marked earlier in the frame must not be dropped with the replaced objects.
    ShellLinks().FlushPendingSaves();
    // The new game starts without the snapshots of the old one.
    g.SaveManager = Game_SaveManager();
    if (!ResetPass(scene, firstPass)) return false;
    firstPass = false;
    for (;;) {
      if (Sys_ProcessMessages() != 0) return true;
      if (g.GameScreen.runState == 1) scene.RunFrameLoop();
      if (g.GameScreen.runState == 0) {
        g.GameScreen.resetPending = true;
        break;
      }
      if (g.GameScreen.runState == -1) return true;
    }
  }
}

void IndexCommonEventNames(Game_Globals& g) {
  // Imported files name indexes of the list they were appended to; a new list starts bare.
  g.ImportedCommonEventMap.clear();
  g.CommonEventNameMap.clear();
  for (size_t i = 0; i < g.CommonEvents.size(); ++i) {
    const std::string& name = g.CommonEvents[i].name;
    if (!name.empty()) g.CommonEventNameMap[name] = static_cast<int32_t>(i);
  }
}
