// The player's three event checks: events on its cell, the event it faces (also across a
// counter) and the events a step or pixel move touches.
#include "game_globals.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_interpreter_link.h"

namespace {

// The player's contact rows: ey within py - ry - c .. py + ry + e (+ raise), e by the
// event's own allowance.
bool OnRows(const Game_Event& e, int64_t py, int64_t c, int64_t raise) {
  // For example, py 10, range 0, c 1, no allowance and no raise give rows 9 to 10.
  const int64_t ry = e.RangeY();
  const int64_t top = py - ry - c;
  const int64_t bottom = py + ry + (e.halfCellAllowance ? 1 : 0) + raise;
  return e.y >= top && e.y <= bottom;
}

// The columns span px ± (range + 1), with extra added only on the right. For example, px 10 and
// range 0 give 9 to 11.
bool InColumns(const Game_Event& e, int64_t px, int64_t extra) {
  const int64_t rx = e.RangeX();
  return e.x >= px - rx - 1 && e.x <= px + rx + 1 + extra;
}

// One pass of the facing check at (tx, ty); starts the first match.
bool FacingPass(const Game_TriggerFlags& flags, int64_t tx, int64_t ty, int64_t c, int64_t raise,
                int64_t extra) {
  for (Game_Event& e : G().GameMap.events) {
    // Triggers outside 0 to 4 are skipped, which keeps the flags index in bounds.
    if (e.trigger < 0 || e.trigger > 4 || !flags[static_cast<size_t>(e.trigger)]) continue;
    if (!OnRows(e, ty, c, raise) || !InColumns(e, tx, extra)) continue;
    // Jumping events and events that can be touched by overlap are skipped. Only the first
    // remaining match starts.
    if (e.jumpCount > 0 || e.CanTouchByOverlap()) continue;
    e.RequestStart();
    return true;
  }
  return false;
}

}  // namespace

bool CheckEventsAtPlayer(const Game_TriggerFlags& flags) {
  // Nothing starts while the main interpreter is busy.
  if (MainInterpreterBusy()) return false;
  Game_Globals& g = G();
  const Game_Player& p = g.GamePlayer;
  const int64_t c = p.halfCellAllowance ? 1 : 0;
  bool started = false;
  for (Game_Event& e : g.GameMap.events) {
    if (e.trigger < 0 || e.trigger > 4 || !flags[static_cast<size_t>(e.trigger)]) continue;
    if (!OnRows(e, p.y, c, 0) || e.jumpCount > 0) continue;
    const int64_t rx = e.RangeX();
    // Trigger 4 widens the columns by one: px 10 and range 0 give 9 to 11 instead of 10 only.
    // Unlike FacingPass, every match is started.
    const int64_t slack = e.trigger == 4 ? 1 : 0;
    if (e.x < p.x - rx - slack || e.x > p.x + rx + slack) continue;
    e.RequestStart();
    started = true;
  }
  return started;
}

bool Game_Player::CheckEventsAhead(const Game_TriggerFlags& flags) {
  if (MainInterpreterBusy()) return false;
  const Game_Map& map = G().GameMap;
  const int32_t d = direction;
  const int32_t s = stepSize;
  int64_t tx = x;
  int64_t ty = y;
  // The target is one stepSize along the facing direction: d 9, s 1 and (5, 5) give (6, 4). Facing
  // upward with halfCellAllowance always reaches two rows up.
  if (d == 3 || d == 6 || d == 9) tx = x + s;
  if (d == 1 || d == 4 || d == 7) tx = x - s;
  if (d == 1 || d == 2 || d == 3) ty = y + s;
  if (d == 7 || d == 8 || d == 9) ty = halfCellAllowance ? y - 2 : y - s;
  if ((d == 1 || d == 4 || d == 7) && pixelOffsetX >= 1) tx += 1;
  if (d >= 7 && pixelOffsetY >= 1) ty += 1;
  const int64_t w2 = 2 * int64_t{map.GetWidth()};
  const int64_t h2 = 2 * int64_t{map.GetHeight()};
  // The bound and the amount are both 2W - 1: 2W - 1 is tested as 0 and 2W as 1.
  if (map.loopHorizontal) {
    // For example, with w2 40, tx 39 becomes 0, tx 40 becomes 1, and tx -1 becomes 39.
    if (tx >= w2 - 1) {
      tx -= w2 - 1;
    } else if (tx <= -1) {
      tx += w2;
    }
  }
  if (map.loopVertical) {
    if (ty >= h2 - 1) {
      ty -= h2 - 1;
    } else if (ty <= -1) {
      ty += h2;
    }
  }
  // The row allowance applies only when facing sideways or when the direction is 5.
  const int64_t c = (d == 4 || d == 5 || d == 6) && halfCellAllowance ? 1 : 0;
  const int64_t raise = (d == 4 || d == 6) && pixelOffsetY >= 1 ? 1 : 0;
  const int64_t extra = (d == 2 || d == 8) && pixelOffsetX >= 1 ? 1 : 0;
  if (FacingPass(flags, tx, ty, c, raise, extra)) return true;

  // Across a counter, a second pass looks two half-tiles further along the facing, with no
  // allowances. Direction 0 is treated as right and down.
  if (!map.IsCounterAt(static_cast<int32_t>(tx), static_cast<int32_t>(ty))) return false;
  int64_t tx2 = tx;
  int64_t ty2 = ty;
  if (d == 3 || d == 6 || d == 9 || d == 0) tx2 = tx + 2;
  if (d == 1 || d == 4 || d == 7) tx2 = tx - 2;
  if (d >= 0 && d <= 3) ty2 = ty + 2;
  if (d >= 7 && d <= 9) ty2 = ty - 2;
  return FacingPass(flags, tx2, ty2, 0, 0, 0);
}

bool CheckTouchEvents(int32_t x, int32_t y, int32_t direction) {
  if (MainInterpreterBusy()) return false;
  Game_Globals& g = G();
  const Game_Player& p = g.GamePlayer;
  const int64_t c = p.halfCellAllowance ? 1 : 0;
  const int64_t raise = (direction == 4 || direction == 6) && p.pixelOffsetY >= 1 ? 1 : 0;
  const int64_t extra = (direction == 2 || direction == 8) && p.pixelOffsetX >= 1 ? 1 : 0;
  bool started = false;
  for (Game_Event& e : g.GameMap.events) {
    // Only triggers 3 and 4 are checked, and every match is started, not just the first.
    if (e.trigger != 3 && e.trigger != 4) continue;
    if (!OnRows(e, y, c, raise) || !InColumns(e, x, extra)) continue;
    if (e.jumpCount > 0 || e.CanTouchByOverlap()) continue;
    e.RequestStart();
    started = true;
  }
  return started;
}
