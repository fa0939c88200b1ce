// Game_SaveState: one saved game in memory, kept apart from the live game: the map, the
// system state, the variable store, the party, the pictures, the variable database and a key
// recording. The save copies the live objects into one and writes it; reading a save file
// fills one; the single-value operations read and change one without touching the live game.
//
// The store's system link always names the snapshot's own system state once an operation on
// the snapshot has ended (system variable 24 of a snapshot is its save flag, not the live
// game's). The link is an address, so a snapshot never moves while it is cached (the save
// manager keeps each in a map node of its own) and is never copied as a whole.
#pragma once

#include "data/database.h"
#include "interpreter/system_values.h"
#include "interpreter/variables.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "presentation/game_picture_list.h"
#include "presentation/game_system.h"
#include "save/game_replay.h"

class Game_SaveCursor;

struct Game_SaveState {
  // Fresh parts: no map, the default system state, a store sized for the running game, a
  // default party, no pictures, an empty variable database and a recording that holds one
  // seed marker.
  Game_SaveState();
  Game_SaveState(Game_SaveState&& other);
  Game_SaveState& operator=(Game_SaveState&& other);
  Game_SaveState(const Game_SaveState&) = delete;
  Game_SaveState& operator=(const Game_SaveState&) = delete;

  // Points the store's system link at this snapshot's own system state.
  void LinkSystem();
  // Replaces every part but the recording by a fresh one (a read begins, a single write
  // starts a file afresh); the save flag becomes 0.
  void ResetParts();
  // Copies the live game in (the save); the recording stays.
  void CopyFromLive();

  // The body's parts, from the map part to the replay part (always without a recording),
  // measuring and writing pass alike.
  void WriteParts(Game_SaveCursor& cursor);
  // Reads the body's parts into this snapshot without touching the live game. False at the
  // first part that ends early or holds a refused count.
  bool ReadParts(Game_SaveCursor& cursor);

  Game_Map map;
  Game_System system;
  Game_Variables variables;
  Game_Player player;
  Game_PictureList pictures;
  Game_Database variableDatabase;
  Game_Replay replay;

 private:
  Game_SystemValues systemLink_{&system};
};
