// Game_MapRenderer: the drawing state of the current map's tile layers. It loads the tileset
// and autotile images of the map into the loaded-graphics table (it keeps slots, never
// handles of its own), keeps one draw priority per tile id, and draws the three layers in
// passes under, between and over the characters (map_renderer_draw.cpp).
//
// Tile values: 0..99,999 chip c of the base image (8 chips a row, tile id c + 32);
// Z * 100,000 + four quarter digits (each 0..4) autotile image Z - 2 for Z = 2..32 (tile id
// Z - 1); Z = 1 is the empty cell. An autotile image holds five patterns stacked top to
// bottom, its animation frames side by side, each frame one tile wide; it is cut into
// quarter chips of half a tile.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

inline constexpr int kAutotileCount = 31;
inline constexpr int kTileGridSide = 200;  // the visible area fits 199 columns x 198 rows

// Sets every cell of a grid of the visible area to `value`, sizing it on first use.
inline void ResetTileGrid(std::vector<int32_t>& grid, int32_t value) {
  grid.assign(static_cast<size_t>(kTileGridSide) * kTileGridSide, value);
}
// Frames of one image tile at most (frames are stacked in its image, each at least a pixel).
inline constexpr int32_t kMaxImageTileFrames = 4096;

class Game_MapRenderer {
 public:
  // Empty names, no images; then ReloadTiles with the current map.
  Game_MapRenderer();
  Game_MapRenderer(Game_MapRenderer&&) noexcept = default;
  Game_MapRenderer& operator=(Game_MapRenderer&&) noexcept = default;
  Game_MapRenderer(const Game_MapRenderer&) = delete;
  Game_MapRenderer& operator=(const Game_MapRenderer&) = delete;

  // Loads the current map's tile images and recomputes the priorities.
  void ReloadTiles();
  // The loading step of ReloadTiles (tileset images, or the image-tile list in that mode).
  void LoadTileImages();

  // Draws the tile layers of the visible area: mode 0 every tile under the characters,
  // mode 1 the over-character tiles of map row `row` (-2 above the map), mode 2 all the
  // rest. Every layer of every cell is drawn exactly once per frame, in layer order, as long
  // as the scene resets GameScreen.tileAreaStartX to kTileAreaNotComputed before mode 0.
  void DrawLayers(int mode, int32_t row);
  // The same passes in image-tile mode (GameSystem.tileMode 1): each tile value names an
  // entry of the image-tile list (ImageTileEntry), whose frame is drawn at the cell with the
  // entry's offset; the entry's priority is that of tile id entry + 1.
  void DrawImageTiles(int mode, int32_t row);
  // Image-tile mode's steps of a frame, called by its mode-0 pass: the visible area (once a
  // frame, into the screen record, zoomed and at most 149 cells a side) and the table of
  // empty runs (rebuilt when the area's first map cell moved or the screen record asks).
  void ComputeImageTileArea();
  void RebuildEmptyRuns();

  // The autotile query of the variable operation+ command: kind 0..5 at half-tile cell
  // (x, y) of `layer` (0..2), for one quarter when `halfTile`.
  int32_t GetTileInfo(int32_t kind, int32_t tileId, int32_t x, int32_t y, int32_t layer,
                      bool halfTile) const;

  std::string baseImageName;
  std::array<std::string, kAutotileCount> autotileImageNames;
  int32_t baseGraphic = -1;  // loaded-graphics slot
  std::array<int32_t, kAutotileCount> autotileGraphics{};
  std::array<int32_t, kAutotileCount> autotileFrames{};
  std::vector<uint8_t> priorities;  // per tile id: 0 under, 1 over, 2 always over
  std::array<uint8_t, kAutotileCount> autotileLoaded{};
  int32_t animationCounter = 0;
  // Per cell of the visible area: the last layer drawn this frame, -1 none. This grid and
  // the image-tile mode's two are sized when first drawn (ResetTileGrid): a renderer is made
  // at every map change, and one that draws in the other tile mode, or not at all, takes no
  // memory for them.
  std::vector<int32_t> drawnLayer;
  std::vector<int32_t> imageTileGraphics;            // per entry: the whole image, 0 none
  std::vector<std::vector<int32_t>> imageTileCells;  // per entry: its frames, top to bottom
  // Image-tile mode's own record of the last layer drawn per cell, and its table of runs of
  // empty cells: entry (row, a) of a column offset a that holds a tile gives the offset of
  // the next such column (the row's width past the last); rebuilt in mode 0 when the area's
  // first map cell moved or GameScreen.tileSkipTableDirty asks.
  std::vector<int32_t> imageDrawnLayer;
  std::vector<int32_t> emptyRuns;
  int32_t originX = 0;  // view origin in map pixels
  int32_t originY = 0;

  // The draw priority of a tile id; an id beyond the table counts as 0.
  int32_t PriorityOf(int32_t tileId) const;

 private:
  void DrawRow(int mode, int32_t r, int32_t mapRow, int32_t chipCount);
  void DrawAutotile(int32_t v, int32_t x0, int32_t y0);
  void DrawChip(int32_t handle, int32_t x0, int32_t y0, int32_t size);
  // A negative tile value on screen is fatal: reported and raised once, and draws nothing.
  void ReportBadTile(int32_t v, int32_t layer, int32_t column, int32_t row);
  void DrawImageTileRow(int mode, int32_t r);

  bool badTileReported_ = false;
  // The map cell (column, row) of the area's first column and row when the table of empty
  // runs was last built; none before the first build.
  std::optional<std::pair<int32_t, int32_t>> emptyRunsOrigin_;
};

// The image-tile entry a tile value names: 100,000 and 104,444 none (-1); another value of
// 100,000 or more its hundred-thousands; a chip value v entry v + 33 (none below -33).
int32_t ImageTileEntry(int32_t v);

// The tile id of an event command's chip number: 0..7 as they are, 8 and above + 24,
// -34..-11 to 8..31; anything else is reported and gives 0.
int32_t ConvertChipNumber(int32_t n);
// Whether ConvertChipNumber takes `n` without its error box.
bool IsConvertibleChipNumber(int32_t n);

// What happens after a tile value that cannot exist was shown on screen: by default the run
// state becomes -1 (the shell's quit path) and MapFatalExitCode() becomes `exitCode`. Tests
// install their own; an empty function restores the default.
void SetMapFatalHook(std::function<void(int exitCode)> hook);
// The exit code asked for by the last fatal tile error, 0 while none happened.
int MapFatalExitCode();
