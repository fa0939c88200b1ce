/*
 * Loads the current map's tile images into the graphic cache, turns the map's tile flags into one
 * draw priority per tile id, answers the autotile query of GetTileInfo, converts event chip
 * numbers to tile ids and routes fatal tile errors. The constructor and DrawLayers call
 * ReloadTiles; DrawLayers does so when the map's base image name no longer matches. ReloadTiles
 * marks the image-tile skip table dirty, loads the images and rebuilds the priorities.
 * LoadTileImages takes one of two paths by GameSystem.tileMode: the image-tile list, or the base
 * tileset plus 31 autotiles. The fatal hook and its exit code are function-local statics shared by
 * the setter, the getter and RaiseMapFatal.
 */
#include "map/map_renderer.h"

#include <algorithm>
#include <utility>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "game_globals.h"
#include "interpreter/event_location.h"
#include "interpreter/message_format.h"
#include "platform/gfx.h"
#include "presentation/graphic_cache.h"

namespace {

std::function<void(int)>& FatalHook() {
  static std::function<void(int)> hook;
  return hook;
}
int& FatalCode() {
  static int code = 0;
  return code;
}

// Handle 0 of a slot is the whole image, as LoadTileImages also treats it; width and height start
// at 0 before the query.
void SizeOf(int32_t slot, int& w, int& h) {
  w = h = 0;
  Gfx_GetSize(G().GraphicCache.Handle(slot, 0), &w, &h);
}

// Floored remainder in 0..m-1; for example -1 mod 6 gives 5. A modulus of 0 or below gives 0.
int32_t ModOrZero(int32_t a, int32_t m) {
  if (m <= 0) return 0;
  const int32_t r = a % m;
  return r < 0 ? r + m : r;
}

}  // namespace

void SetMapFatalHook(std::function<void(int)> hook) {
  FatalHook() = std::move(hook);
}
int MapFatalExitCode() {
  return FatalCode();
}

// Raised from the drawing: leave through the shell's quit path, never from inside here.
void RaiseMapFatal(int exitCode) {
  // An installed hook takes over completely: the exit code and the run state are left unchanged.
  if (FatalHook()) {
    FatalHook()(exitCode);
    return;
  }
  FatalCode() = exitCode;
  G().GameScreen.runState = -1;
}

Game_MapRenderer::Game_MapRenderer() {
  // Every slot starts at -1 before any image is loaded.
  autotileGraphics.fill(-1);
  priorities.resize(G().GameMap.tileFlags.size(), 0);
  ReloadTiles();
  originX = originY = animationCounter = 0;
}

int32_t Game_MapRenderer::PriorityOf(int32_t tileId) const {
  if (tileId < 0 || static_cast<size_t>(tileId) >= priorities.size()) return 0;
  return priorities[static_cast<size_t>(tileId)];
}

void Game_MapRenderer::ReloadTiles() {
  // A fresh map or a loaded game never reuses the image-tile mode's table of empty runs.
  G().GameScreen.tileSkipTableDirty = true;
  LoadTileImages();
  const std::vector<int32_t>& flags = G().GameMap.tileFlags;
  // The priorities only grow. Flag 0x10 wins over 0x100: 0x110 gives 2, 0x100 alone gives 1 and 0
  // gives 0.
  if (priorities.size() < flags.size()) priorities.resize(flags.size(), 0);
  for (size_t i = 0; i < flags.size(); ++i) {
    priorities[i] = (flags[i] & 0x10) ? 2 : (flags[i] & 0x100) ? 1 : 0;
  }
}

void Game_MapRenderer::LoadTileImages() {
  Game_Globals& g = G();
  Game_Map& map = g.GameMap;
  const int32_t t = g.TileSize;
  if (g.GameSystem.tileMode == 1) {
    Game_System& system = g.GameSystem;
    const size_t n = system.imageTileNames.size();
    imageTileGraphics.assign(n, 0);
    imageTileCells.assign(n, {});
    // The drawing sizes this saved list on purpose: the frame size of each entry.
    system.imageTileSizes.resize(n, 0);
    for (size_t i = 0; i < n; ++i) {
      const std::string& name = system.imageTileNames[i];
      if (name.empty()) continue;
      // The count comes from a saved list: bounded, so a damaged save cannot ask for millions
      // of frame views of one image.
      const int32_t frames =
          i < system.imageTileFrameCounts.size()
              ? std::clamp(system.imageTileFrameCounts[i], 1, kMaxImageTileFrames)
              : 1;
      if (!LoadGraphic(1, frames, 0, name)) continue;
      // Handle 0 is the whole image and the rest are its frames, top to bottom.
      const std::vector<int32_t>* list = g.GraphicCache.Handles(g.GraphicCache.SlotOf(name));
      if (list == nullptr || list->empty()) continue;
      imageTileGraphics[i] = (*list)[0];
      imageTileCells[i].assign(list->begin() + 1, list->end());
      int w = 0;
      int h = 0;
      if (list->size() > 1) Gfx_GetSize((*list)[1], &w, &h);
      // The size of the first frame is packed as w * 10000 + h; a 32 x 48 frame gives 320048. It
      // stays 0 when the image gave no frame.
      system.imageTileSizes[i] = w * 10000 + h;
    }
    return;
  }

  baseImageName = map.baseTileImage;
  // A tileset whose images are missing draws nothing (its loads report that), never the
  // tiles of the tileset before it.
  baseGraphic = -1;
  autotileGraphics.fill(-1);
  autotileFrames.fill(0);
  for (int i = 0; i < kAutotileCount; ++i) {
    autotileImageNames[i] = static_cast<size_t>(i) < map.autoTileImages.size()
                                ? map.autoTileImages[static_cast<size_t>(i)]
                                : std::string();
  }
  // The base image is cut into t x t cells; its slot stays -1 when the name is empty or the load
  // fails.
  if (!baseImageName.empty() && LoadGraphic(t, t, 1, baseImageName)) {
    baseGraphic = g.GraphicCache.SlotOf(baseImageName);
    int w = 0;
    int h = 0;
    SizeOf(baseGraphic, w, h);
    // A wrong width is only reported; loading goes on.
    if (w != 8 * t) {
      ReportErrorBox(
          true,
          FormatMessage("基本タイルセットの横サイズが%dピクセルになっていません！ => 横%dピクセル",
                        8 * t, w),
          LookupMessageUtf8("このままでは強制終了の可能性があります。"),
          LookupMessageUtf8("「タイルセット設定」で適切なタイル用ファイルを選択してください"));
    }
    // The renderer lengthens the map's saved flag table to the image's chips, on purpose.
    // A base image wider than 8 tiles has more cells than 8 a row: size by the cells.
    const size_t cells = g.GraphicCache.Handles(baseGraphic)->size() - 1;
    // Chip c has tile id c + 32, so the table gets 32 extra entries past the chip count. With t =
    // 16 and a 128 x 256 image there are 16 rows: max(8 * 16, 128) + 32 = 160 flags.
    const size_t needed = std::max<size_t>(8 * static_cast<size_t>(h / t), cells) + 32;
    if (map.tileFlags.size() < needed) map.tileFlags.resize(needed, 0);
  }
  for (int i = 0; i < kAutotileCount; ++i) {
    const std::string& name = autotileImageNames[i];
    if (name.empty()) {
      autotileLoaded[i] = 0;
      continue;
    }
    autotileLoaded[i] = 1;
    if (!LoadGraphic(t / 2, t / 2, 1, name)) {
      autotileLoaded[i] = 0;
      continue;
    }
    autotileGraphics[i] = g.GraphicCache.SlotOf(name);
    int w = 0;
    int h = 0;
    SizeOf(autotileGraphics[i], w, h);
    // Frames lie side by side, each one tile wide: a 96-pixel autotile with t = 32 has 3 frames.
    autotileFrames[i] = w / t;
    if (w < t || h < 5 * t) {
      ReportErrorBox(
          true,
          FormatMessage("オートタイル「%s」が既定値より小さいサイズです！ => 横%d x "
                        "縦%dピクセル(既定 %d x %d)",
                        name.c_str(), w, h, t, 5 * t),
          LookupMessageUtf8("このままでは強制終了の可能性があります。"),
          LookupMessageUtf8("「タイルセット設定」で適切なタイル用ファイルを選択してください"));
    }
  }
}

// Coordinates are in half tiles and wrap to 2w x 2h. The cell index is column-major (x / 2 * h + y
// / 2), and q picks the quarter: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
int32_t Game_MapRenderer::GetTileInfo(int32_t kind, int32_t tileId, int32_t x, int32_t y,
                                      int32_t layer, bool halfTile) const {
  const Game_Map& map = G().GameMap;
  const int32_t w = map.GetWidth();
  const int32_t h = map.GetHeight();
  if (w < 1 || h < 1 || layer < 0 || layer > 2) return 0;
  x = ModOrZero(x, 2 * w);
  y = ModOrZero(y, 2 * h);
  const std::vector<int32_t>& cells = map.mapData.layers[static_cast<size_t>(layer)];
  const size_t index = static_cast<size_t>(x / 2) * static_cast<size_t>(h) + y / 2;
  const int32_t v = index < cells.size() ? cells[index] : 0;
  const int32_t q = x % 2 + 2 * (y % 2);
  // A chip value has z 0, so frames is 0 and f is animationCounter % 1 = 0.
  const int32_t z = v / 100000;
  // Only autotiles 2..32 have a frame count; any other value answers 0 frames.
  const int32_t frames = (z >= 2 && z <= 32) ? autotileFrames[static_cast<size_t>(z - 2)] : 0;
  const int32_t f = animationCounter % std::max(1, frames);
  const int32_t d[4] = {v / 1000 % 10, v / 100 % 10, v / 10 % 10, v % 10};
  // For v = 301234 with 2 frames at frame 0: kind 0 whole gives 1234 + 1111 = 2345 (each digit +
  // 1); kind 3 for quarter 0, digit 1, gives 2 * (0 + 2 * 2) + 1 = 9, the same entry DrawAutotile
  // draws.
  switch (kind) {
    case 0:
      return halfTile ? d[q] + 1 : v % 10000 + 1111;
    case 1:
      return f + 1;
    case 2:
      return frames;
    case 3: {
      if (!halfTile) return -1;
      const int32_t bottom = q >= 2 ? 1 : 0;
      return 2 * (f + (2 * d[q] + bottom) * frames) + 1 + (q % 2);
    }
    case 4:
      return frames * 20;
    case 5:
      return tileId;
    default:
      return kind;
  }
}

bool IsConvertibleChipNumber(int32_t n) {
  return n >= 0 || (n >= -34 && n <= -11);
}

// Matches the tile id offset of chips: 8 gives 32, -11 gives 8 and -34 gives 31.
int32_t ConvertChipNumber(int32_t n) {
  if (n >= 0 && n <= 7) return n;
  if (n >= 8) return n + 24;
  if (n >= -34 && n <= -11) return -3 - n;
  // Reported with the running event's location; the caller then gets tile id 0.
  ReportErrorBox(true, LookupMessageUtf8("チップ番号変換に失敗しました、開発者に連絡してください"),
                 FormatMessage("変換しようとしたチップ番号 [%d]", n), FormatEventLocation());
  return 0;
}
