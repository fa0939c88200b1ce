// The three drawing passes of the tile layers. Divisions and remainders of view positions
// keep the sign of the dividend (truncation toward zero) where the placement depends on it;
// map indexes are always wrapped to 0..size-1.
#include <algorithm>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "game_globals.h"
#include "interpreter/message_format.h"
#include "map/map_renderer.h"
#include "platform/gfx.h"
#include "presentation/graphic_cache.h"

void RaiseMapFatal(int exitCode);

namespace {

// One past the last autotile value: Z = 32 ends at 3,299,999.
constexpr int32_t kAutotileValueEnd = 3300000;

// Takes a 64-bit dividend so that a view column plus an offset cannot overflow before the wrap.
int32_t Wrap(int64_t a, int32_t m) {
  if (m <= 0) return 0;
  const int64_t r = a % m;
  return static_cast<int32_t>(r < 0 ? r + m : r);
}

// Computes the visible area once per frame into the screen record.
void ComputeVisibleArea(Game_Screen& screen, const Game_Globals& g) {
  // GameScreen.tileAreaStartX holds kTileAreaNotComputed until the first pass of a frame fills the
  // area, so later passes keep the same area.
  if (screen.tileAreaStartX != kTileAreaNotComputed) return;
  const int32_t t = g.TileSize;
  const int32_t scale = std::max(1, g.ScreenScale);
  // Columns needed for `size` pixels plus margins. With t = 16 and size 320: 21, no remainder,
  // then 320 - 336 + 32 = 16 >= 1 gives 22.
  const auto count = [t](int32_t size) {
    int32_t n = size / t + 1;
    if (size % t > 0) ++n;
    if (size - n * t + 32 >= 1) ++n;
    return n;
  };
  screen.tileAreaStartX = -1;
  screen.tileAreaStartY = -1;
  // With start -1 and offsets 1 and 2, the last drawn column (end - 1) maps to grid column 199 at
  // most, and the last row to grid row 199.
  screen.tileAreaEndX = std::min(count(g.ScreenWidth / scale), kTileGridSide - 1);
  screen.tileAreaEndY = std::min(count(g.ScreenHeight / scale), kTileGridSide - 2);
  screen.tileGridOffsetX = 1;
  screen.tileGridOffsetY = 2;
}

// Filled by DrawLayers once per pass and read by every Place call of that pass.
struct Placement {
  bool plain = true;
  int32_t scale = 1;
  int32_t zoom = 100;
  double centreX = 0;
  double centreY = 0;
  bool floatDrawing = false;
};

Placement& CurrentPlacement() {
  static Placement placement;
  return placement;
}

// Zoom moves a point away from the scaled centre: x' = x + (zoom - 100) * (x - s * centre) / 100.
// At zoom 200, s = 1, centre 100 and x = 150: 150 + 100 * 50 / 100 = 200.
void Place(int32_t handle, int32_t x0, int32_t y0, int32_t size) {
  const Placement& p = CurrentPlacement();
  if (p.plain) {
    Gfx_Draw(x0, y0, handle, 1);
    return;
  }
  const double s = p.scale;
  const auto zx = [&p, s](double x) { return x + (p.zoom - 100) * (x - s * p.centreX) / 100.0; };
  const auto zy = [&p, s](double y) { return y + (p.zoom - 100) * (y - s * p.centreY) / 100.0; };
  const double x1 = zx(x0 * s);
  const double y1 = zy(y0 * s);
  const double x2 = zx((x0 + size) * s);
  const double y2 = zy((y0 + size) * s);
  if (p.floatDrawing) {
    // Float drawing stretches the bottom edge by half a scaled, zoomed pixel.
    Gfx_DrawStretchedF(x1, y1, x2, y2 + 0.5 * s * p.zoom / 100.0, handle, 1);
  } else {
    Gfx_DrawStretched(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                      static_cast<int>(y2), handle, 1);
  }
}

}  // namespace

void Game_MapRenderer::DrawChip(int32_t handle, int32_t x0, int32_t y0, int32_t size) {
  Place(handle, x0, y0, size);
}

void Game_MapRenderer::ReportBadTile(int32_t v, int32_t layer, int32_t column, int32_t row) {
  // Once per renderer: the later passes of the frame (and frames drawn before the quit takes
  // effect) meet the same cell again.
  if (badTileReported_) return;
  badTileReported_ = true;
  ReportErrorBox(
      true, LookupMessageUtf8("【エラー】"),
      LookupMessageUtf8("存在しないタイル番号でマップを表示しています、"
                        "指定箇所を今使用中のチップで上書きしてください"),
      FormatMessage("　=>　タイルID %d 　座標(レイヤー%d X:%d Y:%d)", v, layer + 1, column, row));
  // Exit code 1 goes to the hook, or by default to MapFatalExitCode.
  RaiseMapFatal(1);
}

// The caller passes only Z = 2..32 with the autotile loaded. Quarter q takes pattern digit d[q],
// top or bottom half-row and left or right entry of frame f. An entry past the handle list is
// skipped.
void Game_MapRenderer::DrawAutotile(int32_t v, int32_t x0, int32_t y0) {
  const int32_t z = v / 100000;
  const size_t a = static_cast<size_t>(z - 2);
  const std::vector<int32_t>* list = G().GraphicCache.Handles(autotileGraphics[a]);
  if (list == nullptr) return;
  const int32_t frames = std::max(1, autotileFrames[a]);
  const int32_t f = animationCounter % frames;
  const int32_t half = G().TileSize / 2;
  const int32_t d[4] = {v / 1000 % 10, v / 100 % 10, v / 10 % 10, v % 10};
  for (int q = 0; q < 4; ++q) {
    const int32_t bottom = q >= 2 ? 1 : 0;
    const int32_t entry = 2 * (f + (2 * d[q] + bottom) * frames) + 1 + (q % 2);
    if (static_cast<size_t>(entry) >= list->size()) continue;
    Place((*list)[static_cast<size_t>(entry)], x0 + (q % 2) * half, y0 + bottom * half, half);
  }
}

// Mode 0 applies the shake offset to the origin and clears drawnLayer. Modes 1 and 2 keep it, so
// layers drawn earlier in the frame are not drawn again.
void Game_MapRenderer::DrawLayers(int mode, int32_t row) {
  Game_Globals& g = G();
  Game_Map& map = g.GameMap;
  Game_Screen& screen = g.GameScreen;
  g.MaskScreen.SwitchMasking(g.GameSystem.mapMasked);
  if (g.GameSystem.tileMode == 1) {
    DrawImageTiles(mode, row);
    return;
  }
  if (baseImageName != map.baseTileImage) ReloadTiles();
  if (map.zoomPercent <= 0) return;
  const int32_t t = g.TileSize;
  const int32_t mw = map.GetWidth();
  const int32_t mh = map.GetHeight();
  if (t <= 0 || mw <= 0 || mh <= 0) return;  // a map without cells draws nothing
  const std::vector<int32_t>* base = g.GraphicCache.Handles(baseGraphic);
  const int32_t chipCount = base == nullptr ? 0 : static_cast<int32_t>(base->size());
  screen.currentMapRenderer = this;

  const int32_t heightPx = t * mh;
  if (mode == 0) {
    // A negative origin is raised by one map height before the wrap; the shake is subtracted after
    // it, so the origin can be negative again in modes 1 and 2.
    if (originY < 0) originY += heightPx;
    originY %= heightPx;
    originX -= map.shakeOffsetX;
    originY -= map.shakeOffsetY;
    ResetTileGrid(drawnLayer, -1);
  } else {
    originY %= heightPx;
    if (drawnLayer.empty()) ResetTileGrid(drawnLayer, -1);
  }
  // The autotile frame advances every 20 map frames.
  animationCounter = map.frameCount / 20;
  Gfx_SetBlendMode(0, 255);
  g.GameSystem.tileAreaRowHint = 0;

  Placement& p = CurrentPlacement();
  p.scale = std::max(1, g.ScreenScale);
  p.zoom = map.zoomPercent;
  p.plain = p.scale == 1 && p.zoom == 100;
  p.centreX = map.zoomCenterX;
  p.centreY = map.zoomCenterY;
  p.floatDrawing = g.GameSystem.mapFloatDrawing == 1;

  ComputeVisibleArea(screen, g);
  const int32_t y0 = originY / t;
  if (mode == 1) {
    int32_t y = originY;
    // In mode 1, a view shaken above the map's top is moved down one map height so that `row`
    // meets the view row it is drawn in.
    if (originY + map.shakeOffsetY < 0 && originY < 0) y += heightPx;
    const int32_t r = row - y / t;
    if (r > screen.tileAreaEndY) return;
    if (!map.loopVertical && (y0 + r < 0 || y0 + r > mh - 1)) return;
    if (r + screen.tileGridOffsetY < 0 || r + screen.tileGridOffsetY >= kTileGridSide) return;
    DrawRow(mode, r, y0 + r, chipCount);
    return;
  }
  for (int32_t r = screen.tileAreaStartY; r < screen.tileAreaEndY; ++r) {
    // Rows past the grid end the loop; rows outside a non-looping map are only skipped.
    if (r + screen.tileGridOffsetY < 0 || r + screen.tileGridOffsetY >= kTileGridSide) break;
    if (!map.loopVertical && (y0 + r < 0 || y0 + r > mh - 1)) continue;
    DrawRow(mode, r, y0 + r, chipCount);
  }
}

void Game_MapRenderer::DrawRow(int mode, int32_t r, int32_t mapRow, int32_t chipCount) {
  Game_Globals& g = G();
  const Game_Map& map = g.GameMap;
  const Game_Screen& screen = g.GameScreen;
  const int32_t t = g.TileSize;
  const int32_t mw = map.GetWidth();
  const int32_t mh = map.GetHeight();
  const std::vector<int32_t>* base = g.GraphicCache.Handles(baseGraphic);
  const int32_t x0base = originX / t;
  const int32_t ty = Wrap(mapRow, mh);
  // With t = 16 and originY = 40, view row 0 is placed at y = -8.
  const int32_t yPx = r * t - originY % t;
  for (int32_t c = screen.tileAreaStartX; c < screen.tileAreaEndX; ++c) {
    const int32_t gridColumn = c + screen.tileGridOffsetX;
    if (gridColumn < 0 || gridColumn >= kTileGridSide) continue;
    int32_t& drawn =
        drawnLayer[static_cast<size_t>((r + screen.tileGridOffsetY) * kTileGridSide + gridColumn)];
    // Layer 2 is drawn, so nothing is left for this cell.
    if (drawn >= 2) continue;
    if (!map.loopHorizontal && (x0base + c < 0 || x0base + c > mw - 1)) continue;
    const int32_t tx = Wrap(static_cast<int64_t>(x0base) + c, mw);
    const size_t cell = static_cast<size_t>(tx) * static_cast<size_t>(mh) + ty;
    const int32_t xPx = c * t - originX % t;
    // Drawing resumes after the last layer drawn. The first layer whose priority is above the pass
    // mode stops the cell, so it and the layers above it wait for a later pass and layer order
    // holds.
    for (int32_t layer = drawn + 1; layer <= 2; ++layer) {
      const std::vector<int32_t>& cells = map.mapData.layers[static_cast<size_t>(layer)];
      if (cell >= cells.size()) break;
      const int32_t v = cells[cell];
      if (v >= 100000) {
        // The range comes first: a value past the last autotile has no priority entry.
        if (v >= kAutotileValueEnd) continue;
        const int32_t z = v / 100000;
        // Autotile Z has tile id Z - 1.
        if (PriorityOf(z - 1) > mode) break;
        // Empty cells and unloaded autotiles are skipped without marking the layer drawn.
        if (z == 1 || !autotileLoaded[static_cast<size_t>(z - 2)]) continue;
        drawn = layer;
        DrawAutotile(v, xPx, yPx);
        continue;
      }
      if (v < 0) {
        ReportBadTile(v, layer, x0base + c, mapRow);
        continue;  // draws nothing, like any value without an image
      }
      // Chip v uses handle v + 1, so it needs v <= chipCount - 2. With no base image, chipCount is
      // 0 and base is never read.
      if (v >= chipCount - 1) continue;
      // Chip v has tile id v + 32.
      if (PriorityOf(v + 32) > mode) break;
      drawn = layer;
      DrawChip((*base)[static_cast<size_t>(v) + 1], xPx, yPx, t);
    }
  }
}
