// Passage, counters and terrain tags: the tile queries that read the flag and tag tables.
// A tile id without a table entry is blocked, not passable, no counter and tag 0.
#include "game_globals.h"
#include "map/game_map.h"
#include "map/map_settings.h"

namespace {

// The side bit a step in direction d crosses (none for 0 and the diagonals).
int32_t SideBit(int32_t d) {
  switch (d) {
    case 2:
      return 0x1;
    case 4:
      return 0x2;
    case 6:
      return 0x4;
    case 8:
      return 0x8;
    default:
      return 0;
  }
}

// Whether the quarter of the tile that cell (x, y) lies in is blocked by a half-cell tile.
// A negative coordinate has no quarter and passes.
bool QuarterBlocked(int32_t flags, int32_t x, int32_t y) {
  if (x < 0 || y < 0) return false;
  const bool right = x % 2 == 1;
  const bool lower = y % 2 == 1;
  const int32_t bit = lower ? (right ? 0x1 : 0x2) : (right ? 0x4 : 0x8);
  return (flags & bit) != 0;
}

// The first layer from `layer` downward whose tile at the cell is not the empty autotile;
// id 0 on layer 0 when all are empty.
int32_t ScanLayers(const Game_Map& map, int32_t x, int32_t y, int32_t& layer) {
  for (; layer > 0; --layer) {
    const int32_t id = map.GetTileId(x, y, layer);
    if (id != 0) return id;
  }
  layer = 0;
  return map.GetTileId(x, y, 0);
}

}  // namespace

bool Game_Map::IsPassable(int32_t x, int32_t y, int32_t d, int32_t step,
                          bool halfCellAllowance) const {
  const int64_t w2 = 2 * int64_t{GetWidth()};
  const int64_t h2 = 2 * int64_t{GetHeight()};
  if (!loopHorizontal && (x < 0 || x >= w2 - 1)) return false;
  if (!loopVertical && (y < (halfCellAllowance ? -1 : 0) || y >= h2 - 1)) return false;
  const int32_t side = SideBit(d);
  const bool xOdd = x % 2 == 1;     // C remainder: a negative x is never "1"
  const bool xEven = (x & 1) == 0;  // the lowest bit
  const bool yEven = (y & 1) == 0;
  const bool yOdd = y % 2 == 1;
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t cx = x + i;
    const int32_t r = y + 1;
    int32_t layer = 2;
    while (true) {
      const int32_t id = ScanLayers(*this, cx, r, layer);
      int32_t f = 0;
      if (!TileFlags(id, f)) return false;
      if (f & kTileFlagHalfCell) {
        if (step == 2 && (f & kTileFlagSides)) return false;
        if (QuarterBlocked(f, cx, r)) return false;
      } else {
        if (d == 6 && i == 0 && (f & 0x4) && xOdd) return false;
        if (d == 4 && i == 1 && (f & 0x2) && xOdd) return false;
        if (step == 1 && (f & side)) {
          if ((d == 6 || d == 4) && i == 0 && xEven) return false;
          if (d == 2 && yEven) return false;
          if (d == 8 && yOdd) return false;
        }
        if (step == 2 && (f & side)) return false;
        if ((f & kTileFlagSides) == kTileFlagSides) return false;
      }
      if ((f & kTileFlagBelowToo) && layer > 0) {
        --layer;
        continue;
      }
      break;
    }
  }
  return true;
}

bool Game_Map::IsCellPassable(int32_t x, int32_t y) const {
  if (!loopHorizontal && (x < 0 || x >= 2 * int64_t{GetWidth()})) return false;
  if (!loopVertical && (y < 0 || y >= 2 * int64_t{GetHeight()})) return false;
  int32_t layer = 2;
  while (true) {
    const int32_t id = ScanLayers(*this, x, y, layer);
    int32_t f = 0;
    if (!TileFlags(id, f)) return false;
    if ((f & kTileFlagSides) == kTileFlagSides) return false;
    if (f & kTileFlagBelowToo) {
      if (layer == 0) return true;
      --layer;
      continue;
    }
    if (f & kTileFlagHalfCell) return !QuarterBlocked(f, x, y);
    if (f & kTileFlagOverLook) {
      if (layer == 0) return true;
      --layer;
      continue;
    }
    return true;
  }
}

bool Game_Map::IsCounterAt(int32_t x, int32_t y) const {
  if (mapId == -1) return false;
  auto counter = [this](int32_t cx, int32_t cy, int32_t layer) {
    int32_t f = 0;
    return TileFlags(GetTileId(cx, cy, layer), f) && (f & kTileFlagCounter);
  };
  const bool wholeTiles = map_settings::WholeTileSteps(G().BasicData);
  for (int32_t layer = 2; layer >= 0; --layer) {
    if (wholeTiles) {
      if (counter(x, y, layer)) return true;
      continue;
    }
    for (int32_t dy = 0; dy <= 1; ++dy) {
      for (int32_t dx : {0, -1, 1}) {
        if (counter(x + dx, y + dy, layer)) return true;
      }
    }
  }
  return false;
}

uint8_t Game_Map::GetTerrainTag(int32_t x, int32_t y) const {
  if (mapId == -1) return 0;
  auto tag = [this](int32_t cx, int32_t cy, int32_t layer) -> uint8_t {
    const int32_t id = GetTileId(cx, cy, layer);
    return id >= 0 && static_cast<size_t>(id) < tileTags.size() ? tileTags[static_cast<size_t>(id)]
                                                                : 0;
  };
  for (int32_t layer = 2; layer >= 0; --layer) {
    const uint8_t a = tag(x, y + 1, layer);
    const uint8_t b = tag(x + 1, y + 1, layer);
    if (a != 0 || b != 0) return a > b ? a : b;
  }
  return 0;
}
