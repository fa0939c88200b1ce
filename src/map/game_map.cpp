/*
 * Enters a map from its row in the system database's map type and keeps the tile, panorama and
 * sound state in step with it. Setup loads the file, picks the tileset, rebuilds the events from
 * their definitions and reads the loop and panorama items. ReloadTiles swaps in only the layers
 * and their size. GetTileId is the single place where layer values become tile ids. Map sound goes
 * to the installed port when there is one; otherwise each request is queued on the map in
 * soundRequests.
 */
#include "map/game_map.h"

#include <string>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "game_globals.h"
#include "map/parallax_layer.h"

namespace {

constexpr int32_t kMapType = 0;  // system-database type of the maps
// Item columns of a map's row. Item 7 is read only when the type has at least 8 items, and items 5
// and 6 only when the count exceeds them.
constexpr int32_t kItemFileName = 0;
constexpr int32_t kItemBgmRow = 1;
constexpr int32_t kItemBgsRow = 2;
constexpr int32_t kItemLoop = 3;
constexpr int32_t kItemPanorama = 4;
constexpr int32_t kItemBgmFile = 5;
constexpr int32_t kItemBgsFile = 6;
constexpr int32_t kItemPanoramaText = 7;

}  // namespace

// A function-local static, so the slot exists on first call; callers install or clear the port by
// assigning through the returned reference.
Game_MapSoundPort*& MapSoundPort() {
  static Game_MapSoundPort* port = nullptr;
  return port;
}

Game_Map::Game_Map() {
  Reset();
}

void Game_Map::Reset() {
  mapId = -1;
  scrollX = scrollY = 0;
  zoomTargetX = zoomStartX = zoomTargetY = zoomStartY = 0;
  zoomDuration = zoomRemaining = zoomCenterX = zoomCenterY = 0;
  zoomTarget = zoomStart = zoomPercent = 100;
  refreshRequested = 0;
  frameCount = 0;
  shakeAmplitudeX = shakeSpeedX = shakeAmplitudeY = shakeSpeedY = 0;
  shakeDurationX = shakeDurationY = shakePositionX = shakePositionY = 0;
  shakeDirectionX = shakeDirectionY = 0;
  shakeOffsetX = shakeOffsetY = 0;
  events.clear();
  parallelCommonEvents.clear();
  extraValues.clear();
}

void Game_Map::UseTileSet(const Game_TileSet& set) {
  // Setup passes this map's own tileSet, so the copy is skipped for self-assignment.
  if (&set != &tileSet) tileSet = set;
  baseTileImage = tileSet.imageNames[0];
  autoTileImages.assign(tileSet.imageNames.begin() + 1, tileSet.imageNames.end());
  tileFlags = tileSet.flagWords;
  // The untouched copy is what restores the flag table after it is changed at run time.
  tileFlagsOriginal = tileFlags;
  tileTags = tileSet.tagBytes;
}

bool Game_Map::Setup(int32_t id) {
  Game_Globals& g = G();
  mapId = id;
  const std::string fileName = g.SystemDatabase.GetString(kMapType, mapId, kItemFileName);
  // A map without cells would divide by zero in every wrap; it counts as damaged (the
  // loader refuses such files, and a failed load must not leave one behind).
  if (!mapData.Load(fileName) || GetWidth() < 1 || GetHeight() < 1) {
    g.GameScreen.runState = -1;
    return false;
  }

  const int32_t number = mapData.mapInfo.tileSetNumber;
  // A tileset number outside the list is reported, and the map then uses the first tileset, or a
  // default one when the list is empty.
  if (number >= 0 && static_cast<size_t>(number) < tileSets.size()) {
    tileSet = tileSets[static_cast<size_t>(number)];
  } else {
    ReportErrorBox(
        true,
        LookupMessageUtf8("タイルセットのロードに失敗しました、ファイル破損の可能性があります"),
        "MapID " + std::to_string(mapId) + " / TileSet " + std::to_string(number));
    tileSet = tileSets.empty() ? Game_TileSet() : tileSets.front();
  }
  UseTileSet(tileSet);
  scrollX = scrollY = 0;
  refreshRequested = 0;

  events.clear();
  // Events are rebuilt in definition order, so events[i] belongs to mapData.events[i]; each
  // constructor chooses its page.
  events.reserve(mapData.events.size());
  for (const Game_MapEventData& definition : mapData.events) events.emplace_back(mapId, definition);
  BuildCommonEventRunners(parallelCommonEvents);

  scrollDirX = scrollDirY = scrollRemainX = scrollRemainY = 0;
  scrollStepX = scrollStepY = 4;
  SetupPanorama();

  loopHorizontal = loopVertical = 0;
  // 1 loops horizontally, 2 vertically and 3 both; any other value leaves both off.
  const int32_t loop = g.SystemDatabase.GetNumber(kMapType, mapId, kItemLoop);
  if (loop == 1 || loop == 3) loopHorizontal = 1;
  if (loop == 2 || loop == 3) loopVertical = 1;

  eventIdsByName.clear();
  for (const Game_MapEventData& definition : mapData.events) {
    // With duplicate names, the later definition's id wins.
    eventIdsByName[definition.name] = definition.id;
  }
  return true;
}

void Game_Map::SetupPanorama() {
  Game_Globals& g = G();
  Game_Database& db = g.SystemDatabase;
  const int32_t items = db.GetItemCount(kMapType);
  // Without item 4, and for any value below -1 other than -3, the panorama stays as it was.
  if (items < 5) return;
  const int32_t p = db.GetNumber(kMapType, mapId, kItemPanorama);
  if (p >= -1) {
    g.GameSystem.panoramaNumber = p;
    return;
  }
  if (p != -3 || items < 8) return;
  // An empty text gives an empty name and three zeros, and so do missing lines.
  const Game_LayerText text = SplitLayerText(db.GetString(kMapType, mapId, kItemPanoramaText));
  Game_System& system = g.GameSystem;
  system.panoramaFileName = text.name;
  system.panoramaSpeedX = text.speedX.value_or(0);
  system.panoramaSpeedY = text.speedY.value_or(0);
  system.panoramaParallax = text.parallax.value_or(0);
  g.GameScreen.reloadPanorama = true;
  // An empty file name turns the panorama off instead of loading it.
  if (system.panoramaFileName.empty()) {
    g.GameScreen.reloadPanorama = false;
    system.panoramaNumber = -1;
  }
}

bool Game_Map::ReloadTiles(int32_t id) {
  Game_Globals& g = G();
  mapId = id;
  // Loading into a local leaves mapData untouched when the read fails; events and tileset are not
  // touched in either case.
  Game_MapData fresh;
  if (!fresh.Load(g.SystemDatabase.GetString(kMapType, mapId, kItemFileName)) ||
      fresh.mapInfo.width < 1 || fresh.mapInfo.height < 1) {
    g.GameScreen.runState = -1;
    return false;
  }
  // The layers and the size they were read with go together, so that a map resized since
  // the save never indexes past its layers.
  mapData.layers = std::move(fresh.layers);
  mapData.mapInfo.width = fresh.mapInfo.width;
  mapData.mapInfo.height = fresh.mapInfo.height;
  return true;
}

int32_t Game_Map::GetTileId(int32_t x, int32_t y, int32_t layer) const {
  // 64 bits: a size taken from a save is not trusted to double within int32.
  const int64_t w2 = 2 * int64_t{mapData.mapInfo.width};
  const int64_t h2 = 2 * int64_t{mapData.mapInfo.height};
  if (w2 <= 0 || h2 <= 0 || layer < 0 || layer > 2) return 0;
  // Adding w2 before the second remainder maps negatives into range: with w2 = 20 and x = -1, -1 %
  // 20 = -1, then 19 % 20 = 19.
  const int64_t cx = (w2 + x % w2) % w2;
  const int64_t cy = (h2 + y % h2) % h2;
  const std::vector<int32_t>& cells = mapData.layers[static_cast<size_t>(layer)];
  // Column-major order: tile (3, 5) of a map 10 tiles high is index 3 * 10 + 5 = 35.
  const uint64_t index =
      static_cast<uint64_t>(cx / 2) * static_cast<uint64_t>(h2 / 2) + static_cast<uint64_t>(cy / 2);
  if (index >= cells.size()) return 0;
  const int32_t v = cells[index];
  // A chip value of 5 gives id 37; 3 * kMapEmptyTile plus quarter digits gives id 2.
  return v < kMapEmptyTile ? v + 32 : v / kMapEmptyTile - 1;
}

bool Game_Map::TileFlags(int32_t tileId, int32_t& flags) const {
  // Out of range, flags is left unchanged.
  if (tileId < 0 || static_cast<size_t>(tileId) >= tileFlags.size()) return false;
  flags = tileFlags[static_cast<size_t>(tileId)];
  return true;
}

void Game_Map::PlayMapSound() {
  PlayMapSoundKind(0);
  PlayMapSoundKind(1);
}

void Game_Map::PlayMapSoundKind(int32_t kind) {
  Game_Globals& g = G();
  Game_Database& db = g.SystemDatabase;
  Game_System& system = g.GameSystem;
  const bool music = kind == 0;
  const int32_t fileItem = music ? kItemBgmFile : kItemBgsFile;
  int32_t& volumeWord = music ? g.GameScreen.mapBgmVolume : g.GameScreen.mapBgsVolume;
  int32_t& currentVolume = music ? system.bgmVolume : system.bgsVolume;
  const int32_t master = music ? system.bgmMasterVolume : system.bgsMasterVolume;
  Game_MapSoundPort* port = MapSoundPort();

  // n >= -1 is a row (-1 stops), -3 a file named by text. Any other value plays nothing, but the
  // stored volume is still applied.
  const int32_t n = db.GetNumber(kMapType, mapId, music ? kItemBgmRow : kItemBgsRow);
  int32_t v = volumeWord;
  if (n >= -1) {
    if (port) {
      port->Play(kind, n, 5, 0, -1);
      v = volumeWord;  // the request set it to the row's volume
    } else {
      soundRequests.push_back({kind, n, std::string(), v});
    }
  } else if (n == -3 && db.GetItemCount(kMapType) > fileItem) {
    const std::string text = db.GetString(kMapType, mapId, fileItem);
    // Queued without a port; the return skips SetMapVolume, since there is no port to receive it.
    if (!port) {
      soundRequests.push_back({kind, n, text, v});
      currentVolume = v;
      return;
    }
    const int32_t row = port->PlayFile(kind, 5, 0, 100, 100, 0, text);
    // -10: the playing sound was changed in place (or "INITIALIZE"): nothing to play. The
    // background sound is kept by the same rule as the music, so a transfer to a map that
    // names the same file keeps it playing.
    if (row != -10) port->Play(kind, row, 5, 0, -1);
    v = g.GameScreen.fileSoundVolume;
    volumeWord = v;
  }
  // Percent of the master volume in 64 bits: v = 80 with master = 50 sends 40.
  if (port) port->SetMapVolume(kind, static_cast<int32_t>(int64_t{v} * master / 100));
  currentVolume = v;
}

void Game_Map::RefreshEvents() {
  // Before any map is entered there is nothing to refresh, but the request flag is still cleared.
  if (mapId >= 0) {
    for (Game_Event& event : events) event.Refresh(0);
    for (Game_CommonEventRunner& runner : parallelCommonEvents) runner.Refresh();
  }
  refreshRequested = 0;
}
