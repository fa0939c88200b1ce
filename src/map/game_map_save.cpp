// The map part of a save: the map's ID, scroll, size and tile layers, the tile images and
// flags, the character state of every map event, the zoom and the extra values. Always
// written in the newest layout; read with the version gates of older formats. The events'
// pages, commands and interpreters are not saved: the map file gives them again.
#include <algorithm>
#include <string>

#include "catalogue/catalogue.h"
#include "game_globals.h"
#include "interpreter/interpreter_services.h"
#include "map/game_map.h"
#include "save/save_cursor.h"
#include "save/save_items.h"

using save_items::GetAll;
using save_items::PutAll;

namespace {

// The marker that stands for the three tile layers when the game saves without tiles.
constexpr int32_t kNoTilesMarker = -1;
constexpr size_t kAutoTileNames = 31;
// Autotile ids that older formats had before the chips; from format 138 on there are 32.
constexpr size_t kOldAutoTileIds = 16;
// The fewest bytes a character record can take (its ID and cell), for bounding counts.
constexpr size_t kMinCharacterRecordBytes = 12;

size_t AutoTileNamesOf(int version) {
  if (version < 115) return 7;
  if (version < 138) return 15;
  return kAutoTileNames;
}

}  // namespace

bool Game_Map::WriteSaveData(Game_SaveCursor& c) const {
  const int32_t w = GetWidth();
  const int32_t h = GetHeight();
  PutAll(c, mapId, scrollX, scrollY, w, h);
  if (G().GameSystem.saveWithoutTiles != 0) {
    c.WriteInt32(kNoTilesMarker);
  } else {
    const size_t cells = static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0));
    for (const std::vector<int32_t>& layer : mapData.layers) {
      // A layer shorter than the size (a record made without its map) is padded with 0.
      for (size_t i = 0; i < cells; ++i) c.WriteInt32(i < layer.size() ? layer[i] : 0);
    }
  }
  c.WriteText32(baseTileImage);
  for (size_t i = 0; i < kAutoTileNames; ++i) {
    c.WriteText32(i < autoTileImages.size() ? autoTileImages[i] : std::string());
  }
  c.WriteInt32(static_cast<int32_t>(tileFlags.size()));
  for (int32_t flags : tileFlags) c.WriteInt32(flags);
  c.WriteInt32(static_cast<int32_t>(events.size()));
  for (const Game_Event& event : events) event.Game_Character::WriteSaveData(c);
  PutAll(c, zoomTargetX, zoomStartX, zoomTargetY, zoomStartY, zoomTarget, zoomStart, zoomDuration,
         zoomRemaining, zoomCenterX, zoomCenterY, zoomPercent);
  c.WriteInt32(static_cast<int32_t>(extraValues.size()));
  for (int32_t value : extraValues) c.WriteInt32(value);
  return true;
}

bool Game_Map::ReadLayers(Game_SaveCursor& c, bool rebuild) {
  int32_t w = 0;
  int32_t h = 0;
  if (!GetAll(c, w, h)) return false;
  // The size may differ from today's map file (the author may have resized it); the layers
  // read take the saved size. It is bounded by the bytes that back it, or, for the marker,
  // by the largest map a file may hold, in every mode alike. A state without a map (a save
  // made before any map was entered) has no cells; an entered map without cells cannot be
  // drawn or walked (every wrap would divide by zero): damage.
  const bool noCells = w == 0 || h == 0;
  if (w < 0 || h < 0 || int64_t{w} * h > kMapMaxCells || (noCells && mapId >= 0)) {
    c.overrun = true;
    return false;
  }
  int32_t marker = 0;
  const size_t start = c.position;
  if (!c.ReadInt32(marker)) return false;
  const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
  if (marker == kNoTilesMarker) {
    mapData.mapInfo.width = w;
    mapData.mapInfo.height = h;
    for (std::vector<int32_t>& layer : mapData.layers) layer.assign(cells, 0);
    // The frame reads the layers from the map file before the loaded game runs.
    if (rebuild) G().GameScreen.mapReloadFlag = true;
    return true;
  }
  c.position = start;
  if (!c.CheckCount(static_cast<int64_t>(cells) * 3, 4)) return false;
  mapData.mapInfo.width = w;
  mapData.mapInfo.height = h;
  if (rebuild) G().GameScreen.mapReloadFlag = false;
  for (std::vector<int32_t>& layer : mapData.layers) {
    layer.resize(cells);
    for (int32_t& cell : layer) {
      if (!c.ReadInt32(cell)) return false;
    }
  }
  return true;
}

bool Game_Map::ReadTileFlags(Game_SaveCursor& c) {
  const int v = c.formatVersion;
  int32_t n = 0;
  const size_t width = v <= 99 ? 1 : 4;
  if (!c.ReadInt32(n) || !c.CheckCount(n, width)) return false;
  std::vector<int32_t> flags(static_cast<size_t>(n), 0);
  for (int32_t& entry : flags) {
    if (v <= 99) {
      uint8_t low = 0;
      if (!c.ReadByte(low)) return false;
      entry = low;
    } else if (!c.ReadInt32(entry)) {
      return false;
    }
  }
  if (v < 138 && flags.size() > kOldAutoTileIds) {
    flags.insert(flags.begin() + kOldAutoTileIds, kOldAutoTileIds, 0);
  }
  tileFlags = std::move(flags);
  return true;
}

bool Game_Map::ReadEventStates(Game_SaveCursor& c, bool rebuild) {
  int32_t e = 0;
  if (!c.ReadInt32(e) || !c.CheckCount(e, kMinCharacterRecordBytes)) return false;
  if (events.size() < static_cast<size_t>(e)) {
    // The extra states go into events without a definition or a page.
    events.resize(static_cast<size_t>(e));
    if (rebuild) {
      InterpreterServices().showErrorBox(
          true,
          LookupMessageUtf8(
              "【警告】エディットにより、これから表示しようとしているマップのイベント数"
              "が、セーブ時より少なくなっています！"),
          LookupMessageUtf8("安全のため、この後、マップを再移動するなどして、マップの再読み込みを"
                            "行ってください。"),
          LookupMessageUtf8("このままイベントを起動させると、IDズレや強制終了エラーが発生する可能性"
                            "があります"));
    }
  }
  for (int32_t i = 0; i < e; ++i) {
    if (!events[static_cast<size_t>(i)].Game_Character::ReadSaveData(c)) return false;
  }
  return true;
}

bool Game_Map::ReadSaveData(Game_SaveCursor& c, bool rebuild) {
  const int v = c.formatVersion;
  if (!c.ReadInt32(mapId)) return false;
  // A save made before any map was entered has none to go to.
  if (rebuild && mapId >= 0 && !Setup(mapId)) return false;
  if (!GetAll(c, scrollX, scrollY)) return false;
  if (v >= 105 && !ReadLayers(c, rebuild)) return false;
  if (!c.ReadText32(baseTileImage)) return false;
  if (autoTileImages.size() < kAutoTileNames) autoTileImages.resize(kAutoTileNames);
  for (size_t i = 0; i < AutoTileNamesOf(v); ++i) {
    if (!c.ReadText32(autoTileImages[i])) return false;
  }
  if (!ReadTileFlags(c) || !ReadEventStates(c, rebuild)) return false;
  if (v >= 114 &&
      !GetAll(c, zoomTargetX, zoomStartX, zoomTargetY, zoomStartY, zoomTarget, zoomStart,
              zoomDuration, zoomRemaining, zoomCenterX, zoomCenterY, zoomPercent)) {
    return false;
  }
  int32_t m = 0;
  if (!c.ReadInt32(m) || !c.CheckCount(m, 4)) return false;
  std::vector<int32_t> extra(static_cast<size_t>(m));
  for (int32_t& value : extra) {
    if (!c.ReadInt32(value)) return false;
  }
  extraValues = std::move(extra);
  if (v < 115) {
    // Older saves kept the flags of an older tileset layout: the current tileset's apply.
    const int32_t number = mapData.mapInfo.tileSetNumber;
    if (number >= 0 && static_cast<size_t>(number) < tileSets.size()) {
      tileSet = tileSets[static_cast<size_t>(number)];
      tileFlags = tileSet.flagWords;
    }
  }
  return true;
}
