// A small game folder for the map tests: map files written by our writer, the maps' rows of
// the system database held in memory, and a fresh set of globals.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/map_data.h"
#include "data/tileset.h"
#include "game_globals.h"
#include "map/game_map.h"
#include "writers/data_file_writer.h"
#include "writers/map_writer.h"

// One row of system-database type 0 (maps).
struct MapRow {
  std::string file;
  int32_t bgm = -2, bgs = -2, loop = 0, panorama = -2;
  std::string bgmFile, bgsFile, panoramaText;
};

class MapFixture {
 public:
  MapFixture() {
    static int counter = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("map_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(folder_);
    globals_->DataPath = folder_.string() + "/";
  }
  ~MapFixture() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  MapFixture(const MapFixture&) = delete;
  MapFixture& operator=(const MapFixture&) = delete;

  Game_Globals& globals() { return *globals_; }
  Game_Map& map() { return globals_->GameMap; }

  // A map of w x h tiles, every layer-0 cell `fill`, layers 1 and 2 empty.
  static Game_MapData MakeMap(int32_t w, int32_t h, int32_t fill = 0, int32_t tileSet = 0) {
    Game_MapData data;
    data.mapInfo.width = w;
    data.mapInfo.height = h;
    data.mapInfo.tileSetNumber = tileSet;
    data.AllocateLayers();
    for (int32_t& cell : data.layers[0]) cell = fill;
    return data;
  }

  void WriteMap(const std::string& name, const Game_MapData& data) {
    WriteBytesToFile(globals_->DataPath + name, WriteMapFile(data));
  }

  // Type 0 of the system database with these rows; `itemCount` (1..8) items per row.
  void SetMapRows(const std::vector<MapRow>& rows, int itemCount = 8) {
    Game_Database& db = globals_->SystemDatabase;
    db.dbKind = kDbKindSystem;
    db.typeData.resize(std::max<size_t>(db.typeData.size(), 4));
    Game_DbTypeData& type = db.typeData[0];
    const std::vector<int32_t> kinds = {2000, 1000, 1001, 1002, 1003, 2001, 2002, 2003};
    type.itemKinds.assign(kinds.begin(), kinds.begin() + itemCount);
    type.rows.clear();
    for (const MapRow& r : rows) {
      Game_DbData row;
      row.numberCells = {r.bgm, r.bgs, r.loop, r.panorama};
      row.stringCells = {r.file, r.bgmFile, r.bgsFile, r.panoramaText};
      type.rows.push_back(row);
    }
  }

 private:
  ScopedGlobals globals_;
  std::filesystem::path folder_;
};
