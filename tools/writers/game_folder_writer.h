// Our writer of a whole game folder: Data/BasicData with Game.dat, the three databases,
// CommonEvent.dat and TileSetData.dat, and the map files the system database names. Tests
// and the demo start from `Writer_GameFolder::Minimal` and change what they need.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/common_event.h"
#include "data/database.h"
#include "data/map_data.h"
#include "data/tileset.h"
#include "writers/game_dat_writer.h"

struct Writer_GameMap {
  std::string fileName;  // relative to the data folder, e.g. "MapData/Map000.mps"
  Game_MapData map;
};

struct Writer_GameFolder {
  std::string dataFolder = "Data/";
  Writer_GameDat gameDat = Writer_GameDat::FromDefaults();
  Game_Database systemDatabase;
  Game_Database userDatabase;
  Game_Database variableDatabase;
  std::vector<Game_CommonEvent> commonEvents = std::vector<Game_CommonEvent>(1);
  std::vector<Game_TileSet> tileSets = CreateTileSetList();
  std::vector<Writer_GameMap> maps;  // map i is system-database type 0, row i

  // A game of one empty 20 x 15 map: the system database has the map type (0), the sound
  // types (1, 2, 3) and the start position (type 7: map 0 at tile 2, 3).
  static Writer_GameFolder Minimal();

  // Writes everything under `folder` (created as needed); false on any failure.
  bool Write(std::string_view folder) const;
};
