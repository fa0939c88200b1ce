// Where a character may step, placing it, and the eight single steps with their diagonal
// rules and slides.
#include <algorithm>
#include <cstdio>
#include <string>

#include "catalogue/catalogue.h"
#include "game_globals.h"
#include "interpreter/event_location.h"
#include "interpreter/interpreter_services.h"
#include "map/character_geometry.h"
#include "map/game_map.h"

namespace {

using character_geometry::Mod;

// One pass of the step test (everything but the repetition for the row above).
bool CanMoveOnce(const Game_Character& c, int32_t x, int32_t y, int32_t d) {
  const Game_Globals& g = G();
  const Game_Map& map = g.GameMap;
  // Positions are in half cells, so the map spans twice its tile size on each axis.
  const int32_t w2 = 2 * map.GetWidth();
  const int32_t h2 = 2 * map.GetHeight();
  if (w2 <= 0 || h2 <= 0) return false;
  const auto [ox, oy] = character_geometry::Offset(d);
  int32_t tx = x + c.stepSize * ox;
  int32_t ty = y + c.stepSize * oy;

  // Without looping, a target must leave room for the character's two half columns. Example: width
  // 10 gives w2 20, so tx 18 passes and 19 fails. Half-cell allowance lets ty reach -1.
  if (map.loopHorizontal) {
    tx = Mod(tx, w2);
  } else if (tx < 0 || tx >= w2 - 1) {
    return false;
  }
  if (map.loopVertical) {
    ty = Mod(ty, h2);
  } else if (ty < (c.halfCellAllowance ? -1 : 0) || ty >= h2 - 1) {
    return false;
  }
  // Through characters still obey the map bounds, but skip the tile and character tests.
  if (c.through) return true;

  // The step has to be able to leave the source in direction d and enter the target from the
  // opposite side, 10 - d; for example, a step with d 6 enters the target from 4.
  if (!map.IsPassable(x, y, d, c.stepSize, c.halfCellAllowance) ||
      !map.IsPassable(tx, ty, 10 - d, c.stepSize, c.halfCellAllowance)) {
    return false;
  }

  // An event blocks when it overlaps the three half columns around the target on the target row,
  // or when it has half-cell allowance and sits one row below. Party members are blocked only by
  // events that have a graphic.
  const bool party = c.isPlayer || c.isFollower;
  const int32_t left = Mod(tx - 1, w2);
  const int32_t mid = Mod(tx, w2);
  const int32_t right = Mod(tx + 1, w2);
  const int32_t row = Mod(ty, h2);
  const int32_t rowBelow = Mod(ty + 1, h2);
  auto blocks = [&](const Game_Event& e) {
    if (e.id == c.id || e.through) return false;
    const int32_t ex = Mod(e.x, w2);
    if (ex != left && ex != mid && ex != right) return false;
    const int32_t ey = Mod(e.y, h2);
    if (ey != row && !(e.halfCellAllowance && ey == rowBelow)) return false;
    return !party || e.HasGraphic();
  };
  // When the cell index is trusted, only the six cells that could hold a blocker are visited.
  // Otherwise every event is scanned with the same test.
  if (map.cellIndex.Trusted()) {
    // Only events filed at the three columns of the target's row and the row below can
    // block; the test is the same as the scan's.
    auto visit = [&](size_t i) { return blocks(map.events[i]); };
    for (const int32_t col : {left, mid, right}) {
      if (map.cellIndex.AnyAt(map.events, col, row, visit) ||
          map.cellIndex.AnyAt(map.events, col, rowBelow, visit)) {
        return false;
      }
    }
  } else {
    for (const Game_Event& e : map.events) {
      if (blocks(e)) return false;
    }
  }

  // A non-player character that has a graphic is also blocked by a non-through player on that
  // footprint. A player with half-cell allowance also covers the row above its own.
  if (!c.isPlayer && c.HasGraphic()) {
    const Game_Player& p = g.GamePlayer;
    const int32_t px = Mod(p.x, w2);
    const bool column = px == left || px == mid || px == right;
    const bool onRow = Mod(p.y, h2) == row || (p.halfCellAllowance && Mod(p.y - 1, h2) == row);
    if (column && onRow && !p.through) return false;
  }
  return true;
}

}  // namespace

bool Game_Character::CanMove(int32_t x, int32_t y, int32_t d) const {
  if (!CanMoveOnce(*this, x, y, d)) return false;
  // With half steps and half-cell allowance, the row above has to pass the same test too.
  if (stepSize == 1 && halfCellAllowance) return CanMoveOnce(*this, x, y - 1, d);
  return true;
}

bool IsCellClearOfEvents(int32_t x, int32_t y) {
  const Game_Globals& g = G();
  const Game_Map& map = g.GameMap;
  const int32_t w2 = std::max(2 * map.GetWidth(), 1);
  const int32_t h2 = std::max(2 * map.GetHeight(), 1);
  for (const Game_Event& e : map.events) {
    if (e.id == g.GamePlayer.id || e.through || !e.HasGraphic()) continue;
    const int32_t ex = Mod(e.x, w2);
    const int32_t ey = Mod(e.y, h2);
    const bool column = ex == Mod(x, w2) || ex == Mod(x - 1, w2);
    const bool row = ey == Mod(y, h2) || (e.halfCellAllowance && ey == Mod(y - 1, h2));
    if (column && row) return false;
  }
  return true;
}

void Game_Character::MoveTo(int32_t tx, int32_t ty, int32_t unit) {
  const Game_Globals& g = G();
  const Game_Map& map = g.GameMap;
  // A unit of 1 means half-tile coordinates; any other value is treated as whole tiles.
  unit = unit == 1 ? 1 : 0;
  const int32_t w = map.GetWidth();
  const int32_t h = map.GetHeight();
  // Only the upper edges are tested, in tiles. Example: unit 1 and width 10 make tx 20 give 10 >=
  // 10, so an error is reported and tx is clamped to 19.
  if (tx / (unit + 1) >= w || ty / (unit + 1) >= h) {
    char line1[256];
    char line2[256];
    std::snprintf(line1, sizeof line1,
                  LookupMessageUtf8("エラー：キャラクター%dをマップ外[X%d Y%d](Map%d)に場所"
                                    "移動させようとしました"),
                  id, tx, ty, map.mapId);
    std::snprintf(
        line2, sizeof line2,
        LookupMessageUtf8("強制的にマップ内におさめます、このマップ最大位置は[%d,%d]です"), w - 1,
        h - 1);
    ReportError(line1, line2, FormatEventLocation());
    if (unit == 0) {
      tx = std::min(tx, w - 1);
      ty = std::min(ty, h - 1);
    } else {
      // Half tiles: the last half tile of the map.
      tx = std::min(tx, 2 * w - 1);
      ty = std::min(ty, 2 * h - 1);
    }
  }
  const int32_t w2 = std::max(2 * w, 1);
  const int32_t h2 = std::max(2 * h, 1);
  // The cell index is marked stale before the position changes.
  map.cellIndex.MarkStale();
  // Whole tiles are doubled into half cells, and half cells are kept as given; both wrap within
  // the map.
  x = (tx % w2) * (2 - unit);
  y = (ty % h2) * (2 - unit);
  x = std::clamp(x, -kMaxCharacterCell, kMaxCharacterCell);
  y = std::clamp(y, -kMaxCharacterCell, kMaxCharacterCell);
  // Pixel offsets are cleared and the real position is set to 2 * TileSize per half cell, so
  // IsMoving reports the character at rest.
  pixelOffsetX = pixelOffsetY = 0;
  savedDirection = 0;
  realX = 2 * g.TileSize * x;
  realY = 2 * g.TileSize * y;
}

namespace {

// The straight step of d (2, 4, 6, 8) with its pixel-offset rules.
void StraightStep(Game_Character& c, int32_t d, bool turnFirst) {
  // With turnFirst, the character turns even when the step is then blocked.
  if (turnFirst && !c.directionFix) {
    c.direction = static_cast<int16_t>(d);
    c.stopCount = 0;
  }
  // A step blocked to the left or up clears that axis's pixel offset.
  if (!c.CanMove(c.x, c.y, d)) {
    if (d == 4) c.pixelOffsetX = 0;
    if (d == 8) c.pixelOffsetY = 0;
    return;
  }
  if (!c.directionFix) c.direction = static_cast<int16_t>(d);
  const auto [ox, oy] = character_geometry::Offset(d);
  c.x += c.stepSize * ox;
  c.y += c.stepSize * oy;
  c.stopCount = 0;
  if (c.isPlayer) c.RecordStep(d);
  c.lastStepDirection = d;
  // After a step down or right, a positive pixel offset is dropped when a further step that way
  // would be blocked.
  if (d == 2 && c.pixelOffsetY >= 1 && !c.CanMove(c.x, c.y, 2)) c.pixelOffsetY = 0;
  if (d == 6 && c.pixelOffsetX >= 1 && !c.CanMove(c.x, c.y, 6)) c.pixelOffsetX = 0;
}

void TestY(Game_Character& c) {
  if (c.pixelOffsetY >= 1 && !c.CanMove(c.x, c.y, 2)) c.pixelOffsetY = 0;
}
void TestX(Game_Character& c) {
  if (c.pixelOffsetX >= 1 && !c.CanMove(c.x, c.y, 6)) c.pixelOffsetX = 0;
}

// What a diagonal request finally moved, which chooses the pixel offset rules.
enum class Moved { Diagonal, Horizontal, Vertical, None };

// Pixel offsets after a diagonal step or slide, by the diagonal and what moved.
void DiagonalOffsets(Game_Character& c, int32_t d, Moved m) {
  // Each diagonal keeps or clears the pixel offsets on the axes it moved along. For 7, a full
  // diagonal step leaves both offsets as they are.
  switch (d) {
    case 1:
      if (m == Moved::Diagonal) TestY(c);
      if (m == Moved::Horizontal) c.pixelOffsetY = 0;
      if (m == Moved::Vertical) c.pixelOffsetX = 0, TestY(c);
      break;
    case 3:
      if (m == Moved::Diagonal) TestX(c), TestY(c);
      if (m == Moved::Horizontal) TestX(c);
      if (m == Moved::Vertical) TestY(c);
      break;
    case 7:
      if (m == Moved::Horizontal) c.pixelOffsetY = 0;
      if (m == Moved::Vertical) c.pixelOffsetX = 0;
      break;
    case 9:
      if (m == Moved::Diagonal) TestX(c);
      if (m == Moved::Horizontal) c.pixelOffsetY = 0, TestX(c);
      if (m == Moved::Vertical) c.pixelOffsetX = 0;
      break;
    default:
      break;
  }
}

void DiagonalStep(Game_Character& c, int32_t d, bool turnFirst) {
  const int32_t s = c.stepSize;
  const int32_t v = d <= 3 ? 2 : 8;
  const int32_t h = (d == 1 || d == 7) ? 4 : 6;
  const int32_t ox = h == 4 ? -1 : 1;
  const int32_t oy = v == 2 ? 1 : -1;
  if (turnFirst && !c.directionFix) {
    c.FaceDiagonal(d);
    c.stopCount = 0;
  }
  auto turn = [&] {
    if (!c.directionFix) {
      c.FaceDiagonal(d);
      c.stopCount = 0;
    }
  };
  Moved moved = Moved::None;
  // A diagonal step needs both L-shaped paths open: vertical then horizontal, and horizontal then
  // vertical.
  if (c.CanMove(c.x, c.y, v) && c.CanMove(c.x, c.y + s * oy, h) && c.CanMove(c.x, c.y, h) &&
      c.CanMove(c.x + s * ox, c.y, v)) {
    c.lastStepDirection = d;
    turn();
    c.x += s * ox;
    c.y += s * oy;
    c.stopCount = 0;
    if (c.isPlayer) c.RecordStep(d);
    moved = Moved::Diagonal;
  } else if (c.slideAllowed || c.slideOnce) {
    auto vertical = [&] {
      c.lastStepDirection = v;
      turn();
      c.y += s * oy;
      c.stopCount = 0;
      if (c.isPlayer) c.RecordStep(v);
      moved = Moved::Vertical;
    };
    if (c.lastStepDirection != v && c.CanMove(c.x, c.y, v)) {
      vertical();
    } else if (c.CanMove(c.x, c.y, h)) {
      c.lastStepDirection = h;
      turn();
      c.x += s * ox;
      c.stopCount = 0;
      if (c.isPlayer) c.RecordStep(h);
      moved = Moved::Horizontal;
    } else if (c.CanMove(c.x, c.y, v)) {
      vertical();
    }
  }
  if (moved != Moved::None) DiagonalOffsets(c, d, moved);
}

}  // namespace

void Game_Character::StepDown(bool turnFirst) {
  StraightStep(*this, 2, turnFirst);
}
void Game_Character::StepLeft(bool turnFirst) {
  StraightStep(*this, 4, turnFirst);
}
void Game_Character::StepRight(bool turnFirst) {
  StraightStep(*this, 6, turnFirst);
}
void Game_Character::StepUp(bool turnFirst) {
  StraightStep(*this, 8, turnFirst);
}
void Game_Character::StepDownLeft(bool turnFirst) {
  DiagonalStep(*this, 1, turnFirst);
}
void Game_Character::StepDownRight(bool turnFirst) {
  DiagonalStep(*this, 3, turnFirst);
}
void Game_Character::StepUpLeft(bool turnFirst) {
  DiagonalStep(*this, 7, turnFirst);
}
void Game_Character::StepUpRight(bool turnFirst) {
  DiagonalStep(*this, 9, turnFirst);
}

void Game_Character::StepInDirection(int32_t d, bool turnFirst) {
  switch (d) {
    case 2:
    case 4:
    case 6:
    case 8:
      StraightStep(*this, d, turnFirst);
      break;
    case 1:
    case 3:
    case 7:
    case 9:
      DiagonalStep(*this, d, turnFirst);
      break;
    default:
      break;
  }
}

// Without diagonal graphics, the character turns to the horizontal half only when it faces the
// opposite horizontal; otherwise it turns to the vertical half. Example: d 3 while facing 4 gives
// 6, and while facing 6 gives 2.
void Game_Character::FaceDiagonal(int32_t d) {
  if (diagonalGraphics) {
    direction = static_cast<int16_t>(d);
    return;
  }
  const int32_t h = (d == 1 || d == 7) ? 4 : 6;
  const int32_t v = d <= 3 ? 2 : 8;
  direction = static_cast<int16_t>(direction == 10 - h ? h : v);
}
