// Game_Map: the run-time state of the map the party stands on: the map file as read, its
// tileset and the per-tile flag and tag tables, the view's scroll, loop mode, map events,
// the tileset list, screen shake and map zoom. One instance, GameMap; a save snapshot copies
// it member by member.
//
// Units: a map of W x H tiles has 2W x 2H cells of half a tile; scroll and fine positions
// are quarter pixels (one cell = 2T, one tile = 4T, T = the tile size). A layer value below
// 100000 is a chip of the base tileset (tile id = chip + 32); Z * 100000 + four quarter
// digits is autotile Z - 1 (tile id Z - 1; 100000 is the empty autotile, id 0).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/map_data.h"
#include "data/tileset.h"
#include "interpreter/common_event_runners.h"
#include "map/character_cell_index.h"
#include "map/game_event.h"

class Game_SaveCursor;

// Tile flag bits (per tile id).
inline constexpr int32_t kTileFlagSides = 0xF;      // bottom 0x1, left 0x2, right 0x4, top 0x8
inline constexpr int32_t kTileFlagOverLook = 0x10;  // drawn over characters; cells look below
inline constexpr int32_t kTileFlagHalfCell = 0x20;  // the side bits block quarters instead
inline constexpr int32_t kTileFlagBush = 0x40;
inline constexpr int32_t kTileFlagCounter = 0x80;
inline constexpr int32_t kTileFlagOver = 0x100;
inline constexpr int32_t kTileFlagBelowToo = 0x200;  // the layer below decides as well

inline constexpr int32_t kMapFrameCountWrap = 2400000;
// Shake durations from this value on never count down.
inline constexpr int32_t kEndlessShake = 100000;

// A request for the map's music (kind 0) or background sound (kind 1) kept on the map while
// no sound manager takes it: the row (-3: the file named by `fileText`) and the volume.
struct Game_MapSoundRequest {
  int32_t kind = 0;
  int32_t row = 0;
  std::string fileText;
  int32_t volume = 0;
  bool operator==(const Game_MapSoundRequest&) const = default;
};

// What the map's sound asks of the sound manager; installed by the sound manager.
class Game_MapSoundPort {
 public:
  virtual ~Game_MapSoundPort() = default;
  // Plays the row of the kind's sound type (-1 stops).
  virtual void Play(int32_t kind, int32_t row, int32_t frames, int32_t startMs, int32_t tag) = 0;
  // Registers the sound a file-name text names in the kind's next spare row and returns the
  // row (-10: nothing left to play, as for "INITIALIZE" or the playing sound named again);
  // writes the volume it read into GameScreen.fileSoundVolume.
  virtual int32_t PlayFile(int32_t kind, int32_t frames, int32_t item3, int32_t volume,
                           int32_t speed, int32_t startMs, const std::string& name) = 0;
  // The fade bookkeeping of a map's sound: the kind's sound goes to `volume` (percent after
  // the master volume) at the sound manager's next update.
  virtual void SetMapVolume(int32_t kind, int32_t volume) = 0;
};
// The installed port; null while there is no sound manager (requests then stay on the map).
Game_MapSoundPort*& MapSoundPort();

class Game_Map {
 public:
  Game_Map();

  // Map id -1, scroll 0, zoom 100 %, no shake, no events, frame count 0. The map data,
  // tileset, tables, loop flags and scroll steps keep their values.
  void Reset();
  // Enters the map: its file, tileset, tables, events, panorama and loop mode. False (and
  // GameScreen.runState -1) when the map file cannot be read or has no tiles to stand on.
  bool Setup(int32_t id);
  // Takes a tileset: its image names, its flag table (also as the copy that restores it)
  // and its tag table.
  void UseTileSet(const Game_TileSet& set);
  // Reads the map's file again and takes its tile layers and size; false (run state -1)
  // when it cannot be read.
  bool ReloadTiles(int32_t id);

  int32_t GetWidth() const { return mapData.mapInfo.width; }
  int32_t GetHeight() const { return mapData.mapInfo.height; }
  // Tile id at cell (x, y) of layer 0..2; any cell wraps into the map (also on maps that do
  // not loop). 0 (the empty autotile) for a layer that is not 0..2.
  int32_t GetTileId(int32_t x, int32_t y, int32_t layer) const;
  // The flag word of a tile id; false for an id outside the table.
  bool TileFlags(int32_t tileId, int32_t& flags) const;

  // The map part of a save (always the newest layout; measuring and writing pass alike):
  // without tile layers while the live system state's saveWithoutTiles is set.
  bool WriteSaveData(Game_SaveCursor& cursor) const;
  // Reads the part of the cursor's format version. With `rebuild` (a save applied to the
  // running game) the saved map is entered first (Setup), a map that now has fewer events
  // than the save is reported, and GameScreen.mapReloadFlag says whether the frame must read
  // the tiles from the map file; without it nothing but this record changes. False, with
  // the cursor's overrun set, when the part ends early or a size cannot be right.
  bool ReadSaveData(Game_SaveCursor& cursor, bool rebuild);

  // Starts the map's background music and background sound.
  void PlayMapSound();
  // Chooses the pages of all events again.
  void RefreshEvents();

  // Starts a scroll by (dx, dy) quarter pixels at speed 0..15.
  void StartScroll(int32_t dx, int32_t dy, int32_t speed);
  // One frame of the two shake oscillators.
  void UpdateShake();
  // The whole per-frame update: refresh, scroll, shake, zoom, events, frame count.
  void Update();

  // Whether a character at cell (x, y) may leave (or, with the opposite direction, enter)
  // its cell in `direction` with steps of `stepSize` cells (1 or 2).
  bool IsPassable(int32_t x, int32_t y, int32_t direction, int32_t stepSize,
                  bool halfCellAllowance) const;
  // Whether the cell itself can be stood on.
  bool IsCellPassable(int32_t x, int32_t y) const;
  // Whether a counter tile lies at (or, with half-tile steps, beside or below) the cell.
  bool IsCounterAt(int32_t x, int32_t y) const;
  // The terrain tag under a character standing at (x, y).
  uint8_t GetTerrainTag(int32_t x, int32_t y) const;

  Game_TileSet tileSet;
  Game_MapData mapData;
  int32_t mapId = -1;
  int32_t scrollX = 0;
  int32_t scrollY = 0;
  int32_t scrollDirX = 0;
  int32_t scrollDirY = 0;
  int32_t scrollRemainX = 0;
  int32_t scrollRemainY = 0;
  int32_t scrollStepX = 4;
  int32_t scrollStepY = 4;
  std::string baseTileImage;
  std::vector<std::string> autoTileImages = std::vector<std::string>(31);
  uint8_t refreshRequested = 0;
  std::vector<uint8_t> tileTags;
  // The tile renderer lengthens this saved table to the base image's chip count.
  std::vector<int32_t> tileFlags;
  std::vector<int32_t> tileFlagsOriginal;
  std::vector<Game_Event> events;
  // The events by cell for the step tests of the event loop (a cache: copies start empty).
  mutable Game_CellIndex cellIndex;
  // The parallel common events (trigger kinds 2 and 3); built by the first Setup after a
  // Reset and kept across map changes.
  std::vector<Game_CommonEventRunner> parallelCommonEvents;
  int32_t frameCount = 0;
  uint8_t loopHorizontal = 0;
  uint8_t loopVertical = 0;
  int32_t shakeOffsetX = 0;
  int32_t shakeOffsetY = 0;
  int32_t shakeAmplitudeX = 0;
  int32_t shakeSpeedX = 0;
  int32_t shakeAmplitudeY = 0;
  int32_t shakeSpeedY = 0;
  int32_t shakeDurationX = 0;
  int32_t shakeDurationY = 0;
  int32_t shakePositionX = 0;  // 1/2048 of a tile
  int32_t shakePositionY = 0;
  int32_t shakeDirectionX = 0;
  int32_t shakeDirectionY = 0;
  std::vector<int32_t> extraValues;
  std::vector<Game_TileSet> tileSets = CreateTileSetList();
  int32_t zoomTargetX = 0;
  int32_t zoomStartX = 0;
  int32_t zoomTargetY = 0;
  int32_t zoomStartY = 0;
  int32_t zoomTarget = 100;
  int32_t zoomStart = 100;
  int32_t zoomDuration = 0;
  int32_t zoomRemaining = 0;
  int32_t zoomCenterX = 0;
  int32_t zoomCenterY = 0;
  int32_t zoomPercent = 100;
  std::map<std::string, int32_t> eventIdsByName;
  // Music and sound requests made while no sound manager was installed, oldest first.
  std::vector<Game_MapSoundRequest> soundRequests;

 private:
  void SetupPanorama();
  bool ReadLayers(Game_SaveCursor& cursor, bool rebuild);
  bool ReadTileFlags(Game_SaveCursor& cursor);
  bool ReadEventStates(Game_SaveCursor& cursor, bool rebuild);
  void PlayMapSoundKind(int32_t kind);
};
