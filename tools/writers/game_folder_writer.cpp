#include "writers/game_folder_writer.h"

#include <filesystem>
#include <system_error>

#include "writers/common_event_writer.h"
#include "writers/data_file_writer.h"
#include "writers/database_writer.h"
#include "writers/map_writer.h"

namespace {

constexpr int32_t kNumber = 1000;
constexpr int32_t kString = 2000;

void SetCellString(Game_Database& db, int32_t type, int32_t row, size_t stringIndex,
                   const std::string& text) {
  auto& cells = db.typeData[type].rows[row].stringCells;
  if (cells.size() <= stringIndex) cells.resize(stringIndex + 1);
  cells[stringIndex] = text;
}

}  // namespace

Writer_GameFolder Writer_GameFolder::Minimal() {
  Writer_GameFolder game;
  // Type 0: the maps (file name, then numbers). Types 1-3: sounds. 4-6: unused here.
  // Type 7: the start position (map, x, y).
  AddDatabaseType(game.systemDatabase, "Maps",
                  {kString, kNumber + 1, kNumber + 2, kNumber + 3, kNumber + 4, kNumber + 5,
                   kNumber + 6, kString + 1},
                  1);
  // Map 0 leaves the music and background sound as they are (rows -2), as a map without
  // sound settings does; the sound types have a game's four items (file, volume, speed,
  // loop start) and one row.
  game.systemDatabase.typeData[0].rows[0].numberCells = {0, -2, -2, 0, 0, 0, 0};
  // Item 4, the map's panorama: -1, none.
  game.systemDatabase.typeData[0].rows[0].numberCells[4] = -1;
  for (const char* name : {"BGM", "BGS", "SE"}) {
    AddDatabaseType(game.systemDatabase, name, {kString, kNumber, kNumber + 1, kNumber + 2}, 1);
  }
  for (const char* name : {"Type4", "Type5", "Type6"}) {
    AddDatabaseType(game.systemDatabase, name, {kNumber}, 1);
  }
  AddDatabaseType(game.systemDatabase, "Start", {kNumber, kNumber + 1, kNumber + 2}, 1);
  game.systemDatabase.typeData[7].rows[0].numberCells = {0, 2, 3};
  // Types 8 and 9 unused here; 10: the window images (message cursor, choice skin, choice
  // cursor), named by empty texts so nothing is loaded or reported; 11 unused; 12: the text
  // colours, colour 0 white.
  for (const char* name : {"Type8", "Type9"})
    AddDatabaseType(game.systemDatabase, name, {kNumber}, 1);
  AddDatabaseType(game.systemDatabase, "Windows", {kString, kNumber}, 3, {0, 1});
  AddDatabaseType(game.systemDatabase, "Type11", {kNumber}, 1);
  AddDatabaseType(game.systemDatabase, "Colours", {kNumber, kNumber + 1, kNumber + 2}, 1,
                  {255, 255, 255});
  AddDatabaseType(game.userDatabase, "User", {kNumber}, 1);
  AddDatabaseType(game.variableDatabase, "Variables", {kNumber}, 1);

  Writer_GameMap first;
  first.fileName = "MapData/Map000.mps";
  first.map.mapInfo.width = 20;
  first.map.mapInfo.height = 15;
  first.map.AllocateLayers();
  game.maps.push_back(std::move(first));
  return game;
}

bool Writer_GameFolder::Write(std::string_view folder) const {
  namespace fs = std::filesystem;
  const std::string data = std::string(folder) + "/" + dataFolder;
  const std::string basic = data + "BasicData/";
  std::error_code ec;
  fs::create_directories(basic, ec);
  if (ec) return false;

  Game_Database system = systemDatabase;
  for (size_t i = 0; i < maps.size(); ++i) {
    if (system.typeData.empty()) break;
    auto& rows = system.typeData[0].rows;
    while (rows.size() <= i) rows.push_back(rows.back());
    SetCellString(system, 0, static_cast<int32_t>(i), 0, maps[i].fileName);
    if (system.types.size() > 0 && system.types[0].dataNames.size() <= i) {
      system.types[0].dataNames.resize(i + 1);
    }
  }

  bool ok = WriteBytesToFile(basic + "Game.dat", gameDat.Build());
  ok = ok && WriteDatabaseFiles(basic, "SysDataBase", system);
  ok = ok && WriteDatabaseFiles(basic, "DataBase", userDatabase);
  ok = ok && WriteDatabaseFiles(basic, "CDataBase", variableDatabase);
  Writer_CommonEventDat events;
  events.events = commonEvents;
  ok = ok && WriteBytesToFile(basic + "CommonEvent.dat", events.Build());
  ok = ok && WriteBytesToFile(basic + "TileSetData.dat", WriteTileSetFile(tileSets));
  for (const Writer_GameMap& m : maps) {
    const std::string path = data + m.fileName;
    fs::create_directories(fs::path(path).parent_path(), ec);
    ok = ok && WriteBytesToFile(path, WriteMapFile(m.map));
  }
  return ok;
}
