// A map file as read: its info (name, tileset number, size, event count), three tile layers
// and the definitions of its map events with their pages.
//
// Stored layout after the 20-byte header: int32 (unused); version byte "e" or "f"; name;
// int32 tileset number; int32 width; int32 height; int32 event count; tile data (int32 -1
// for "no tiles", else 3 x width x height int32 cells, layer by layer, column by column);
// the events; a closing byte. The checksum covers the body up to the closing byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_cursor.h"
#include "data/event_page.h"

inline constexpr int32_t kMapEmptyTile = 100000;
// Maps larger than this many cells per layer are refused as damaged.
inline constexpr int64_t kMapMaxCells = 4000000;

struct Game_MapInfo {
  // The looked-up "なし" after Reset; empty at construction (the catalogue must not be
  // reached while the globals are built).
  std::string name;
  int32_t tileSetNumber = 0;  // the tileset the map is drawn with
  int32_t width = 20;
  int32_t height = 15;
  int32_t eventCount = 0;

  // Back to the defaults, the name from the catalogue.
  void Reset();
  // Name, tileset number, width, height and event count. False on overrun.
  bool Read(Game_DataCursor& cursor);

  bool operator==(const Game_MapInfo&) const = default;
};

struct Game_MapEventData {
  int32_t id = -1;
  std::string name;
  int32_t x = 0;
  int32_t y = 0;
  int32_t pageCount = 1;  // as stored
  std::vector<uint8_t> options;
  std::vector<Game_EventPage> pages = {Game_EventPage{}};

  // The fields up to and including the options (after the leading byte): int32 (unused),
  // ID, name, x, y, page count, option count and bytes. Options are stored from index 0;
  // the list grows to the stored count and never shrinks. False on overrun.
  bool ReadHeader(Game_DataCursor& cursor);

  bool operator==(const Game_MapEventData&) const = default;
};

struct Game_MapData {
  Game_MapInfo mapInfo;
  // Layers 0, 1, 2; cell (x, y) at index x * height + y (column by column, as stored).
  std::array<std::vector<int32_t>, 3> layers;
  std::vector<Game_MapEventData> events;  // sorted by id, equal ids in file order

  Game_MapData() { AllocateLayers(); }

  // Reads DataPath + name. False after a message box when the name is empty, the file is
  // missing (the record is then unchanged), the version byte is wrong or the file is
  // damaged (the record then holds an empty map with the default info); a checksum
  // mismatch runs the broken-file procedure.
  bool Load(std::string_view name);
  // The reading steps of Load on a file already in the cursor (`name` for the messages,
  // `path` for the checksum procedure).
  bool Parse(Game_DataCursor& cursor, std::string_view name, const std::string& path);

  // The index in `events` of the first definition with that ID, or -1.
  int32_t FindEvent(int32_t id) const;

  // Sizes the layers to the info's width x height, every cell 100000 (empty when the size
  // is not positive).
  void AllocateLayers();

  int32_t& Cell(int layer, int32_t x, int32_t y) {
    return layers[layer][static_cast<size_t>(x) * mapInfo.height + y];
  }
  int32_t Cell(int layer, int32_t x, int32_t y) const {
    return layers[layer][static_cast<size_t>(x) * mapInfo.height + y];
  }

  bool operator==(const Game_MapData&) const = default;
};
