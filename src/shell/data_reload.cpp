#include "shell/data_reload.h"

#include <vector>

#include "data/common_event.h"
#include "data/database.h"
#include "data/tileset.h"
#include "game_globals.h"
#include "shell/game_main.h"

void LinkDatabases(Game_Globals& g) {
  for (Game_Database* db : {&g.SystemDatabase, &g.UserDatabase, &g.VariableDatabase}) {
    db->systemDb = &g.SystemDatabase;
    db->userDb = &g.UserDatabase;
    db->variableDb = &g.VariableDatabase;
  }
}

void ReloadCommonEvents(Game_Globals& g) {
  if (g.CommonEvents.empty()) g.CommonEvents.resize(1);
  std::vector<Game_CommonEvent> fresh;
  if (LoadCommonEvents(g.DataPath + "BasicData/CommonEvent.dat", fresh) != 0 && !fresh.empty()) {
    g.CommonEvents = std::move(fresh);
    IndexCommonEventNames(g);
  }
}

void ReloadGameDataForTest() {
  Game_Globals& g = G();
  Game_Map& map = g.GameMap;
  const int32_t scrollX = map.scrollX;
  const int32_t scrollY = map.scrollY;

  ReloadCommonEvents(g);

  g.GameSystem.panoramaNumber = -1;
  LoadDatabases(true);
  BuildDatabaseNameMaps();
  // After the databases: the compilation resolves names and cells in them.
  g.GameVariables.CompileCommonEvents();
  LoadTileSets(map.tileSets);
  // The sound list may have been edited too: every sound goes and the tables are sized anew.
  g.SoundManager.Reset();

  for (Game_CommonEventRunner& runner : map.parallelCommonEvents) runner.contexts.clear();
  map.parallelCommonEvents.clear();
  // The main context lets go of what it waits on, so no window or transition waits for a run
  // that the reset drops.
  g.GameSystem.MainInterpreter.AbandonRun();
  g.GameSystem.MainInterpreter.Reset(true, g.CommonEvents);
  LinkDatabases(g);

  if (map.mapId >= 0 && map.Setup(map.mapId)) map.PlayMapSound();
  map.scrollX = scrollX;
  map.scrollY = scrollY;
}
