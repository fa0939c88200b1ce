// Our writers of map files and of "TileSetData.dat", in the layouts the readers of
// data/map_data.h and data/tileset.h take. Strings are stored as given.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "data/map_data.h"
#include "data/tileset.h"
#include "writers/data_file_writer.h"

struct Writer_MapOptions {
  uint8_t version = 'f';
  bool noTiles = false;  // store -1 instead of the layers
  Writer_DataHeader header{DataHeaderLayout::kMap20};
};

// The events are written in the order of `map.events`; the event count stored is their
// number.
std::vector<uint8_t> WriteMapFile(const Game_MapData& map, const Writer_MapOptions& options = {});

struct Writer_TileSetOptions {
  int format = 4;  // 1..4: which image names are stored and how flags are stored
  uint8_t trailer = 0xCF;
  Writer_DataHeader header;
};

// Writes each tileset as stored in the format: image names beyond the format are left
// out, flags are bytes in format 1. Nothing is de-normalised: tables are written as held.
std::vector<uint8_t> WriteTileSetFile(const std::vector<Game_TileSet>& list,
                                      const Writer_TileSetOptions& options = {});
