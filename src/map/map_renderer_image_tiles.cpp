// Image-tile mode: every tile value names an entry of the image-tile list, whose image (with
// its own size, drawing offset and animation frames) is drawn for the cell. The passes,
// their modes and the once-per-frame drawing of each layer are those of the tileset mode;
// this mode keeps its own per-cell record and a table of runs of empty cells, so that a
// zoomed-out view of mostly empty layers skips the empty stretches of each row.
//
// Everything here comes from saved vectors and event commands: every entry, frame and grid
// index is checked against the vector or grid it reads.
#include <algorithm>
#include <cmath>

#include "game_globals.h"
#include "map/map_renderer.h"
#include "platform/gfx.h"

namespace {

constexpr int32_t kEmptyAutotile = 100000;
constexpr int32_t kEmptyQuarters = 104444;
constexpr int32_t kChipEntryOffset = 33;  // a chip value v names entry v + 33
constexpr int32_t kSpanLimit = 149;       // columns (rows) of the visible area at most

int32_t FloorMod(int64_t a, int32_t m) {
  if (m <= 0) return 0;
  const int64_t r = a % m;
  return static_cast<int32_t>(r < 0 ? r + m : r);
}

template <typename T>
T At(const std::vector<T>& v, int64_t i, T fallback) {
  return i >= 0 && static_cast<uint64_t>(i) < v.size() ? v[static_cast<size_t>(i)] : fallback;
}

// Whether a value counts as empty for the table of runs: the empty autotile and its quarters.
bool EmptyForRuns(int32_t v) {
  return v >= 100000 && v <= 199999;
}

// One axis of the visible area (zoomed about `centre`, logical size `size`): the first and
// end column (or row), and the grid offset that keeps every index of the area inside the grid.
struct AreaAxis {
  int32_t start = 0;
  int32_t end = 0;
  int32_t gridOffset = 0;
};

AreaAxis ComputeAxis(int64_t zoom, int64_t centre, int64_t size, int64_t drawSize, int64_t tile,
                     int32_t extraStart, int32_t minOffset) {
  const int64_t m = std::min<int64_t>(zoom, 100);
  const int64_t k = 100 / m;
  const int64_t big = 300 / m;
  int64_t s = ((zoom - 100) * centre / tile) / zoom - k - extraStart;
  int64_t e = (((size - centre) * 100) / zoom + centre) / tile + big;
  if (drawSize - (tile * zoom * e) / 100 + 32 > 0) e += 1 + k;
  if (e - s > kSpanLimit) {
    const int64_t mid = (e + s) / 2;
    s = mid - 75;
    e = mid + 75;
  }
  const auto clamp32 = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 4, INT32_MAX / 4));
  };
  AreaAxis a;
  a.start = clamp32(s);
  a.end = clamp32(std::min(s + kSpanLimit, e));
  a.gridOffset = clamp32(std::max<int64_t>(minOffset, -s));
  return a;
}

}  // namespace

int32_t ImageTileEntry(int32_t v) {
  if (v == kEmptyAutotile || v == kEmptyQuarters) return -1;
  if (v >= kEmptyAutotile) return v / kEmptyAutotile;
  if (v < -kChipEntryOffset) return -1;
  return v + kChipEntryOffset;
}

void Game_MapRenderer::ComputeImageTileArea() {
  Game_Globals& g = G();
  Game_Screen& screen = g.GameScreen;
  if (screen.tileAreaStartX != kTileAreaNotComputed) return;
  const Game_Map& map = g.GameMap;
  const int32_t scale = std::max(1, g.ScreenScale);
  const int64_t zoom = map.zoomPercent;
  const int64_t t = g.TileSize;
  const AreaAxis x =
      ComputeAxis(zoom, map.zoomCenterX, g.ScreenWidth / scale, g.ScreenWidth, t, 0, 1);
  const AreaAxis y =
      ComputeAxis(zoom, map.zoomCenterY, g.ScreenHeight / scale, g.ScreenHeight, t, 10, 2);
  screen.tileAreaStartX = x.start;
  screen.tileAreaEndX = x.end;
  screen.tileGridOffsetX = x.gridOffset;
  screen.tileAreaStartY = y.start;
  screen.tileAreaEndY = y.end;
  screen.tileGridOffsetY = y.gridOffset;
}

void Game_MapRenderer::RebuildEmptyRuns() {
  Game_Globals& g = G();
  Game_Screen& screen = g.GameScreen;
  const Game_Map& map = g.GameMap;
  const int32_t mw = map.GetWidth();
  const int32_t mh = map.GetHeight();
  const int32_t t = g.TileSize;
  const int32_t tx0 = FloorMod(int64_t{originX / t} + screen.tileAreaStartX, mw);
  const int32_t ty0 = FloorMod(int64_t{originY / t} + screen.tileAreaStartY, mh);
  if (!screen.tileSkipTableDirty && emptyRunsOrigin_ && emptyRunsOrigin_->first == tx0 &&
      emptyRunsOrigin_->second == ty0) {
    return;
  }
  screen.tileSkipTableDirty = false;
  emptyRunsOrigin_ = std::pair{tx0, ty0};
  ResetTileGrid(emptyRuns, 0);
  const int32_t nx =
      std::clamp(screen.tileAreaEndX - screen.tileAreaStartX + 1, 0, kTileGridSide - 1);
  const int32_t ny = std::clamp(screen.tileAreaEndY - screen.tileAreaStartY, 0, kTileGridSide - 2);
  // The map wraps here as the drawing wraps it, so columns past the map's right edge (and the
  // column left of a view at the map's left edge) have runs too: a looping map draws them.
  for (int32_t row = 0; row <= ny; ++row) {
    const int32_t y = FloorMod(int64_t{ty0} + row, mh);
    int32_t* entries = &emptyRuns[static_cast<size_t>(row) * kTileGridSide];
    int32_t previous = 0;
    for (int32_t a = 0; a < nx; ++a) {
      const int32_t x = FloorMod(int64_t{tx0} + a, mw);
      const size_t cell = static_cast<size_t>(x) * static_cast<size_t>(mh) + static_cast<size_t>(y);
      bool filled = false;
      for (const std::vector<int32_t>& layer : map.mapData.layers) {
        if (cell < layer.size() && !EmptyForRuns(layer[cell])) filled = true;
      }
      if (!filled) continue;
      entries[previous] = a;
      previous = a;
    }
    entries[previous] = nx;
  }
}

void Game_MapRenderer::DrawImageTiles(int mode, int32_t row) {
  Game_Globals& g = G();
  Game_Map& map = g.GameMap;
  Game_Screen& screen = g.GameScreen;
  if (mode == 0) {
    originX -= map.shakeOffsetX;
    originY -= map.shakeOffsetY;
    ResetTileGrid(imageDrawnLayer, -1);
  } else if (imageDrawnLayer.empty()) {
    ResetTileGrid(imageDrawnLayer, -1);
  }
  animationCounter = map.frameCount / 20;
  Gfx_SetBlendMode(0, 255);
  const int32_t t = g.TileSize;
  if (map.zoomPercent <= 0 || t <= 0 || map.GetWidth() <= 0 || map.GetHeight() <= 0) return;
  screen.currentMapRenderer = this;
  ComputeImageTileArea();
  if (mode == 0) RebuildEmptyRuns();

  if (mode == 1) {
    const int32_t r = row - originY / t;
    if (r > screen.tileAreaEndY) return;
    DrawImageTileRow(mode, r);
    return;
  }
  const int32_t mh = map.GetHeight();
  for (int32_t r = screen.tileAreaStartY; r < screen.tileAreaEndY; ++r) {
    const int64_t mapRow = int64_t{originY / t} + r;
    if (!map.loopVertical && (mapRow < 0 || mapRow > mh - 1)) continue;
    DrawImageTileRow(mode, r);
  }
}

void Game_MapRenderer::DrawImageTileRow(int mode, int32_t r) {
  Game_Globals& g = G();
  const Game_Map& map = g.GameMap;
  const Game_Screen& screen = g.GameScreen;
  const Game_System& system = g.GameSystem;
  const int32_t gridRow = r + screen.tileGridOffsetY;
  if (gridRow < 0 || gridRow >= kTileGridSide) return;
  const int32_t t = g.TileSize;
  const int32_t mw = map.GetWidth();
  const int32_t mh = map.GetHeight();
  const int32_t scale = std::max(1, g.ScreenScale);
  const bool plain = scale == 1 && map.zoomPercent == 100;
  const double zoom = map.zoomPercent;
  const double cx = scale * static_cast<double>(map.zoomCenterX);
  const double cy = scale * static_cast<double>(map.zoomCenterY);
  const auto zx = [&](double x) { return x + (zoom - 100) * (x - cx) / 100.0; };
  const auto zy = [&](double y) { return y + (zoom - 100) * (y - cy) / 100.0; };
  const int32_t ty = FloorMod(int64_t{originY / t} + r, mh);
  const int32_t y0 = r * t - originY % t;
  const int32_t sx = screen.tileAreaStartX;
  const int32_t runRow = r - screen.tileAreaStartY;

  for (int32_t c = sx; c < screen.tileAreaEndX;) {
    const int32_t o = c - sx;
    const int32_t gridColumn = c + screen.tileGridOffsetX;
    const int64_t mapColumn = int64_t{originX / t} + c;
    // A view far right of its zoom centre (the centre is not clamped) reaches past the grid;
    // a map that does not loop shows nothing beside its edges.
    const bool onGrid = gridColumn >= 0 && gridColumn < kTileGridSide;
    if (onGrid && (map.loopHorizontal || (mapColumn >= 0 && mapColumn < mw))) {
      int32_t& drawn = imageDrawnLayer[static_cast<size_t>(gridRow) * kTileGridSide + gridColumn];
      const size_t cell =
          static_cast<size_t>(FloorMod(mapColumn, mw)) * static_cast<size_t>(mh) + ty;
      const int32_t x0 = c * t - originX % t;
      for (int32_t layer = drawn + 1; layer <= 2; ++layer) {
        const std::vector<int32_t>& cells = map.mapData.layers[static_cast<size_t>(layer)];
        if (cell >= cells.size()) break;
        const int32_t i = ImageTileEntry(cells[cell]);
        if (At<int32_t>(imageTileGraphics, i, 0) == 0 || i < 0 ||
            static_cast<size_t>(i) >= imageTileCells.size() || imageTileCells[i].empty()) {
          continue;
        }
        if (PriorityOf(i + 1) > mode) break;
        drawn = layer;
        // Counts and durations below 1 (a damaged or hand-made save) count as 1.
        const int32_t count = std::max(1, At<int32_t>(system.imageTileFrameCounts, i, 1));
        const int32_t duration = std::max(1, At<int32_t>(system.imageTileFrameDurations, i, 1));
        const int32_t frame = (map.frameCount / duration) % count;
        const int32_t handle = At<int32_t>(imageTileCells[i], frame, -1);
        if (handle == -1) continue;  // a frame beyond the cells the image gave
        const int32_t offX = At<int32_t>(system.imageTileOffsetX, i, 0);
        const int32_t offY = At<int32_t>(system.imageTileOffsetY, i, 0);
        if (plain) {
          Gfx_Draw(x0 + offX, y0 + offY, handle, 1);
          continue;
        }
        int fw = 0;
        int fh = 0;
        Gfx_GetSize(handle, &fw, &fh);
        const double left = zx(static_cast<double>(x0) * scale + offX);
        const double top = zy(static_cast<double>(y0) * scale + offY);
        const double right = zx((static_cast<double>(x0) + fw) * scale + offX);
        const double bottom = zy((static_cast<double>(y0) + fh) * scale + offY);
        // Zoomed out, most of the area's margin lies off the screen: no draw call for it.
        if (right <= 0 || bottom <= 0 || left >= g.ScreenWidth || top >= g.ScreenHeight) continue;
        Gfx_DrawStretchedF(left, top, right, bottom, handle, 1);
      }
    }
    // Jump over the run of empty cells that follows, as the table of mode 0 gives it.
    int32_t next = 0;
    if (!emptyRuns.empty() && runRow >= 0 && runRow < kTileGridSide && o >= 0 &&
        o < kTileGridSide) {
      next = emptyRuns[static_cast<size_t>(runRow) * kTileGridSide + o];
    }
    c = next > o ? sx + next : c + 1;
  }
}
