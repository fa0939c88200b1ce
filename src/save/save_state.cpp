/*
 * Builds, moves, resets and fills the in-memory snapshots of saved games, apart from the live
 * game. Every constructor, assignment, reset and copy ends with LinkSystem. The store's link is an
 * address, and a moved or copied store still names the other object's system link, so relinking
 * points it back at this snapshot's own link. WriteParts and ReadParts take the parts in the same
 * order, map first and recording last, so a written body reads back part for part.
 */
#include "save/save_state.h"

#include "game_globals.h"
#include "platform/log.h"
#include "save/database_save.h"
#include "save/save_cursor.h"

namespace {

Game_System FreshSystem() {
  // The running frame-skip setting is the live game's; a snapshot's defaults leave it alone.
  return Game_System(Game_SystemEnvironment::FromGlobals());
}

Game_Variables FreshVariables() {
  Game_Variables store;
  store.ResetFromGame();
  return store;
}

}  // namespace

Game_SaveState::Game_SaveState()
    : system{FreshSystem()}, variables{FreshVariables()}, player{G().BasicData} {
  LinkSystem();
  system.saveFlag = 0;
}

Game_SaveState::Game_SaveState(Game_SaveState&& other)
    : map(std::move(other.map)),
      system{other.system},
      variables(std::move(other.variables)),
      player(std::move(other.player)),
      pictures(std::move(other.pictures)),
      variableDatabase(std::move(other.variableDatabase)),
      replay(std::move(other.replay)) {
  LinkSystem();
}

Game_SaveState& Game_SaveState::operator=(Game_SaveState&& other) {
  map = std::move(other.map);
  system = other.system;
  variables = std::move(other.variables);
  player = std::move(other.player);
  pictures = std::move(other.pictures);
  variableDatabase = std::move(other.variableDatabase);
  replay = std::move(other.replay);
  LinkSystem();
  return *this;
}

void Game_SaveState::LinkSystem() {
  variables.systemState = &systemLink_;
}

void Game_SaveState::ResetParts() {
  map = Game_Map();
  variables = FreshVariables();
  player = Game_Player(G().BasicData);
  system = FreshSystem();
  pictures.Clear(false);  // an empty list that leaves the live game's images alone
  variableDatabase = Game_Database();
  LinkSystem();
  system.saveFlag = 0;
}

void Game_SaveState::CopyFromLive() {
  const Game_Globals& g = G();
  variables = g.GameVariables;
  system = g.GameSystem;
  map = g.GameMap;
  player = g.GamePlayer;
  pictures = g.PictureList;
  variableDatabase = g.VariableDatabase;
  LinkSystem();
}

// The trailing 0 stands where ReadParts reads the recording, so a body written here reads back
// through ReadParts.
void Game_SaveState::WriteParts(Game_SaveCursor& c) {
  map.WriteSaveData(c);
  system.WriteSaveData(c);
  variables.WriteSaveData(c);
  player.WritePartySaveData(c);
  pictures.WriteSaveData(c);
  WriteVariableDbSaveData(c, variableDatabase);
  // This program's saves carry no key recording.
  c.WriteByte(0);
}

bool Game_SaveState::ReadParts(Game_SaveCursor& c) {
  // The language a save carries is the applied game's concern, not a snapshot's.
  int language = 0;
  // The && chain stops at the first part that fails; the parts before it keep what they read, and
  // the later parts are not read.
  return map.ReadSaveData(c, false) && system.ReadSaveData(c, language) &&
         variables.ReadSaveData(c, false) && player.ReadPartySaveData(c) &&
         pictures.ReadSaveData(c, false) && ReadVariableDbSaveData(c, variableDatabase) &&
         replay.ReadSaveData(c);
}
