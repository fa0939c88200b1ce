// Random and targeted steps, the backward step, the jump, the turns and pixel movement.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game_globals.h"
#include "interpreter/interpreter_services.h"
#include "map/character_geometry.h"
#include "map/game_map.h"
#include "map/map_settings.h"

// Callers act only on the values 4 and 8.
int32_t character_geometry::MovementDirections() {
  return map_settings::Byte(G().BasicData, 2, 4);
}

namespace {

using character_geometry::MovementDirections;
using character_geometry::ShortWay;

// The cell a step toward character c aims at: its cell, rounded up by its pixel offsets.
std::pair<int32_t, int32_t> TargetCell(const Game_Character& c) {
  // An offset of at least a quarter tile rounds the target up one half cell. Example: tile 32,
  // offset 8 rounds up.
  const int32_t quarter = G().TileSize / 4;
  return {c.x + (c.pixelOffsetX >= quarter ? 1 : 0), c.y + (c.pixelOffsetY >= quarter ? 1 : 0)};
}

}  // namespace

void character_geometry::StepTowardCell(Game_Character& c, int32_t tx, int32_t ty,
                                        StepFunction step) {
  const Game_Map& map = G().GameMap;
  // Deltas run from the target to c, so a positive dx means the target is to the left, giving step
  // 4. On looping maps ShortWay picks the shorter way round.
  const int32_t dx = ShortWay(c.x - tx, map.loopHorizontal, 2 * map.GetWidth());
  const int32_t dy = ShortWay(c.y - ty, map.loopVertical, 2 * map.GetHeight());
  if (dx == 0 && dy == 0) return;
  const int32_t dirs = MovementDirections();
  // In 8-direction mode slideOnce is set, so a blocked diagonal may slide. The step is diagonal
  // whenever both deltas are nonzero.
  if (dirs == 8) {
    c.slideOnce = 1;
    if (dx != 0 && dy != 0) {
      step(c, dx > 0 ? (dy > 0 ? 7 : 1) : (dy > 0 ? 9 : 3), true);
    } else if (dx != 0) {
      step(c, dx > 0 ? 4 : 6, true);
    } else {
      step(c, dy > 0 ? 8 : 2, true);
    }
    return;
  }
  if (dirs != 4) return;
  int64_t ax = std::abs(int64_t{dx});
  int64_t ay = std::abs(int64_t{dy});
  // In 4-direction mode the longer axis goes first, and a tie is broken at random. When the first
  // step did not start a move, the other axis is tried.
  if (ax == ay) (DrawRandom() % 2 == 0 ? ax : ay) += 1;
  if (ax > ay) {
    step(c, dx > 0 ? 4 : 6, true);
    if (!c.IsMoving() && dy != 0) step(c, dy > 0 ? 8 : 2, true);
  } else {
    step(c, dy > 0 ? 8 : 2, true);
    if (!c.IsMoving() && dx != 0) step(c, dx > 0 ? 4 : 6, true);
  }
}

namespace {

void PlainStep(Game_Character& c, int32_t d, bool turnFirst) {
  c.StepInDirection(d, turnFirst);
}

void StepTowardCell(Game_Character& c, int32_t tx, int32_t ty) {
  character_geometry::StepTowardCell(c, tx, ty, PlainStep);
}

// dx, dy toward the player for the facing turns: rounded target, the short way only when
// the plain difference is longer.
std::pair<int32_t, int32_t> PlayerDelta(const Game_Character& c) {
  const Game_Globals& g = G();
  const Game_Map& map = g.GameMap;
  const auto [tx, ty] = TargetCell(g.GamePlayer);
  int32_t dx = c.x - tx;
  int32_t dy = c.y - ty;
  const int32_t plainX = c.x - g.GamePlayer.x;
  const int32_t shortX = ShortWay(plainX, map.loopHorizontal, 2 * map.GetWidth());
  if (shortX != plainX) dx = shortX;
  const int32_t plainY = c.y - g.GamePlayer.y;
  const int32_t shortY = ShortWay(plainY, map.loopVertical, 2 * map.GetHeight());
  if (shortY != plainY) dy = shortY;
  return {dx, dy};
}

// True when both deltas are nonzero and neither is more than three times the other. Example: (2,
// 5) is in the band, and (1, 4) is not.
bool InBand(int64_t dx, int64_t dy) {
  return dx != 0 && dy != 0 && 3 * std::abs(dx) >= std::abs(dy) && 3 * std::abs(dy) >= std::abs(dx);
}

void Face(Game_Character& c, int32_t d) {
  c.direction = static_cast<int16_t>(d);
  c.stopCount = 0;
}

}  // namespace

void Game_Character::StepRandom() {
  const int32_t dirs = MovementDirections();
  if (dirs != 8 && dirs != 4) return;
  // The low bits index the table. Its first four entries are straight and its last four diagonal,
  // so 4-direction mode only ever steps straight.
  const uint32_t r = DrawRandom() & (dirs == 8 ? 7u : 3u);
  static constexpr int32_t kDirections[8] = {2, 4, 6, 8, 1, 3, 7, 9};
  StepInDirection(kDirections[r], false);
}

void Game_Character::StepTowardPlayer() {
  const Game_Player& p = G().GamePlayer;
  if (x == p.x && y == p.y) return;
  StepTowardCell(*this, p.x, p.y);
}

void Game_Character::StepToward(bool toCharacter, int32_t a, int32_t b) {
  Game_Globals& g = G();
  if (!toCharacter) {
    // Without a character target, a and b are tile coordinates and are doubled into half cells.
    StepTowardCell(*this, 2 * a, 2 * b);
    return;
  }
  // a is -2 for the player and -3..-7 for followers 0..4; any other value is taken as an event id.
  // Nothing steps for -1, values below -7, or a map without events, even when the target is the
  // player.
  if (g.GameMap.events.empty() || a == -1 || a < -7) return;
  const Game_Character* target = nullptr;
  if (a == -2) {
    target = &g.GamePlayer;
  } else if (a <= -3) {
    const size_t k = static_cast<size_t>(-3 - a);
    if (k < g.GamePlayer.followers.size()) target = &g.GamePlayer.followers[k];
  } else {
    const int32_t index = g.GameMap.mapData.FindEvent(a);
    // An id the current map does not hold takes no step.
    if (index >= 0 && static_cast<size_t>(index) < g.GameMap.events.size()) {
      target = &g.GameMap.events[static_cast<size_t>(index)];
    }
  }
  if (!target) return;
  const auto [tx, ty] = TargetCell(*target);
  StepTowardCell(*this, tx, ty);
}

void Game_Character::StepAwayFromPlayer() {
  const Game_Globals& g = G();
  const Game_Map& map = g.GameMap;
  const int32_t dx = ShortWay(x - g.GamePlayer.x, map.loopHorizontal, 2 * map.GetWidth());
  const int32_t dy = ShortWay(y - g.GamePlayer.y, map.loopVertical, 2 * map.GetHeight());
  if (dx == 0 && dy == 0) return;
  const int32_t away = dy <= 0 ? 8 : 2;
  const int32_t awayX = dx <= 0 ? 4 : 6;
  // In the newer 8-direction rule, a delta in the band steps diagonally away. Otherwise the larger
  // axis wins, and a tie goes vertical. dy <= 0 means the character is level with or above the
  // player, so it steps up.
  if (MovementDirections() == 8 && GameDataVersion() > 219) {
    slideOnce = 1;
    if (InBand(dx, dy)) {
      StepInDirection(dx <= 0 ? (dy <= 0 ? 7 : 1) : (dy <= 0 ? 9 : 3), true);
    } else if (dx != 0) {
      StepInDirection(std::abs(int64_t{dy}) >= std::abs(int64_t{dx}) ? away : awayX, true);
    } else {
      StepInDirection(away, true);
    }
    return;
  }
  int64_t ax = std::abs(int64_t{dx});
  int64_t ay = std::abs(int64_t{dy});
  // In 4-direction mode a tie is broken at random. When the first step did not start a move, the
  // other axis is tried.
  if (ax == ay) (DrawRandom() % 2 == 1 ? ay : ax) += 1;
  if (ay >= ax) {
    StepInDirection(away, true);
    if (!IsMoving() && dx != 0) StepInDirection(awayX, true);
  } else {
    StepInDirection(awayX, true);
    if (!IsMoving() && dy != 0) StepInDirection(away, true);
  }
}

void Game_Character::StepBackward() {
  // Only directions 1-4 and 6-9 step back. directionFix is forced for the step so the facing
  // stays, then restored, and 10 - direction gives the opposite (2 and 8, 1 and 9).
  if (direction == 0 || direction == 5 || direction < 0 || direction > 9) return;
  const uint8_t keep = directionFix;
  directionFix = 1;
  StepInDirection(10 - direction, false);
  directionFix = keep;
}

void Game_Character::Jump(int32_t dx, int32_t dy) {
  // Offsets are clamped and scaled by stepSize. The character faces the dominant axis, with ties
  // going vertical. The landing cell is tested with direction 0, and a jump in place skips the
  // test.
  dx = std::clamp(dx, -kMaxCharacterCell, kMaxCharacterCell) * stepSize;
  dy = std::clamp(dy, -kMaxCharacterCell, kMaxCharacterCell) * stepSize;
  const bool inPlace = dx == 0 && dy == 0;
  if (!inPlace && !directionFix) {
    stopCount = 0;
    if (std::abs(dx) > std::abs(dy)) {
      direction = dx < 0 ? 4 : 6;
    } else {
      direction = dy < 0 ? 8 : 2;
    }
  }
  if (!inPlace && !CanMove(x + dx, y + dy, 0)) return;
  if (walkAnime || stepAnime) pattern = standPattern;
  animTime = 0.0;
  savedDirection = 0;
  x += dx;
  y += dy;
  const int32_t dist =
      static_cast<int32_t>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
  // Example: a jump of 4 half cells at speed 3 gives peak (4 - 3 + 15) / 2 = 8 and 16 frames.
  jumpPeak = (dist - moveSpeed + 15) / 2;
  jumpCount = 2 * jumpPeak;
  stopCount = 0;
}

void Game_Character::TurnRight() {
  if (directionFix) return;
  // The straight table cycles 2, 4, 8, 6. The diagonal table steps 45 degrees through 2, 1, 4, 7,
  // 8, 9, 6, 3. Entries that map to themselves leave the facing and stopCount untouched.
  static constexpr int16_t kDiagonal[10] = {0, 4, 1, 2, 7, 5, 3, 8, 9, 6};
  static constexpr int16_t kStraight[10] = {0, 1, 4, 3, 8, 5, 2, 7, 6, 9};
  if (direction < 0 || direction > 9) return;
  const int16_t next = (diagonalGraphics ? kDiagonal : kStraight)[direction];
  if (next != direction) Face(*this, next);
}

void Game_Character::TurnLeft() {
  if (directionFix) return;
  // These tables are the inverses of TurnRight's.
  static constexpr int16_t kDiagonal[10] = {0, 2, 3, 6, 1, 5, 9, 4, 7, 8};
  static constexpr int16_t kStraight[10] = {0, 1, 6, 3, 2, 5, 8, 7, 4, 9};
  if (direction < 0 || direction > 9) return;
  const int16_t next = (diagonalGraphics ? kDiagonal : kStraight)[direction];
  if (next != direction) Face(*this, next);
}

void Game_Character::FaceTowardPlayer() {
  if (directionFix) return;
  const auto [dx, dy] = PlayerDelta(*this);
  if (dx == 0 && dy == 0) return;
  if (InBand(dx, dy)) {
    FaceDiagonal(dx > 0 ? (dy > 0 ? 7 : 1) : (dy > 0 ? 9 : 3));
    stopCount = 0;
  } else if (std::abs(int64_t{dx}) > std::abs(int64_t{dy})) {
    // A positive dx means the player is to the left, so the character faces 4.
    Face(*this, dx > 0 ? 4 : 6);
  } else {
    Face(*this, dy > 0 ? 8 : 2);
  }
}

void Game_Character::FaceAwayFromPlayer() {
  if (directionFix) return;
  const auto [dx, dy] = PlayerDelta(*this);
  // Outside the newer 8-direction rule, a zero delta falls through to the vertical test and faces
  // up.
  if (MovementDirections() == 8 && GameDataVersion() >= 220) {
    if (dx == 0 && dy == 0) return;
    if (InBand(dx, dy)) {
      FaceDiagonal(dx <= 0 ? (dy <= 0 ? 7 : 1) : (dy <= 0 ? 9 : 3));
      stopCount = 0;
      return;
    }
  }
  if (std::abs(int64_t{dy}) >= std::abs(int64_t{dx})) {
    Face(*this, dy <= 0 ? 8 : 2);
  } else {
    Face(*this, dx <= 0 ? 4 : 6);
  }
}

void Game_Character::FaceVector(int32_t dx, int32_t dy) {
  if (!diagonalGraphics || directionFix) return;
  // The angle is 0 for straight up. It is turned into tenths of a degree in 0..3599 and rounded to
  // 45-degree sectors, with sector 8 wrapping back to up. Example: (1, 0) gives 900, so sector 2
  // and facing 6.
  const double a = std::atan2(static_cast<double>(dx), -static_cast<double>(dy));
  const int64_t tenths = static_cast<int64_t>(std::floor(a / 3.1415926535 * 1800 + 3600));
  const int64_t s = ((tenths % 3600) + 225) / 450;
  static constexpr int16_t kBySector[9] = {8, 9, 6, 3, 2, 1, 4, 7, 8};
  direction = kBySector[std::clamp<int64_t>(s, 0, 8)];
  stopCount = 0;
}
