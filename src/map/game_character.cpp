/*
 * Sets up a character from the game's basic data and maps its position to the screen. Positions
 * are in half cells, and real positions count 2 * TileSize per half cell, so Ceil4 turns them into
 * screen pixels. Screen x and y add the map scroll, loop wrapping, the jump arc, lift and the
 * character's own shake. The sort row leaves out the arc and lift, so a jumping character still
 * sorts at its ground row. The file also takes the sheet layout from the graphic name, keeps
 * overlay names trimmed, and looks up move speeds and animation thresholds.
 */
#include "map/game_character.h"

#include <algorithm>

#include "game_globals.h"
#include "map/game_map.h"
#include "map/map_settings.h"

namespace {

// ceil(v / 4) for every sign of v.
int32_t Ceil4(int32_t v) {
  // C++ division truncates toward zero, which is already the ceiling for negative values. Example:
  // 5 gives 2, and -5 gives -1.
  return v >= 0 ? (v + 3) / 4 : v / 4;
}

// v raised by whole multiples of `period` until it is at least `floor` (the loop "while
// v < floor: v += period", in one step).
int32_t RaiseTo(int32_t v, int32_t floor, int32_t period) {
  if (v >= floor) return v;
  // period has to be positive; the callers check it. Example: v -70, floor 0, period 32 gives 3
  // steps, so 26.
  const int64_t steps = (int64_t{floor} - v + period - 1) / period;
  return static_cast<int32_t>(v + steps * period);
}

// The first row of the visible tile area while the tile drawing asks characters to use it.
int32_t VerticalWrapFloor() {
  const Game_Globals& g = G();
  if (g.GameSystem.tileAreaRowHint < 1) return 0;
  // The floor goes below 0 only when the tile area starts above row -1.
  return std::min(0, (g.GameScreen.tileAreaStartY + 1) * 4 * g.TileSize);
}

}  // namespace

Game_Character::Game_Character() {
  Construct(G().BasicData);
}

Game_Character::Game_Character(const Game_BasicData& settings) {
  Construct(settings);
}

void Game_Character::Construct(const Game_BasicData& settings) {
  // Five-pattern sheets start on pattern 2, and every other count starts on 1.
  pattern = map_settings::PatternsPerDirection(settings) == 5 ? 2 : 1;
  SetGraphic(std::string());
  diagonalGraphics = map_settings::DiagonalGraphics(settings) ? 1 : 0;
  ApplyGameSettings(settings);
}

void Game_Character::ApplyGameSettings() {
  ApplyGameSettings(G().BasicData);
}

void Game_Character::ApplyGameSettings(const Game_BasicData& settings) {
  halfCellAllowance = map_settings::HalfCellAllowance(settings) ? 1 : 0;
  stepSize = map_settings::WholeTileSteps(settings) ? 2 : 1;
  const int32_t patterns = map_settings::PatternsPerDirection(settings);
  // Any other pattern count leaves animBase and standPattern unchanged.
  if (patterns == 3) animBase = standPattern = 1;
  if (patterns == 5) animBase = standPattern = 2;
}

bool Game_Character::IsMoving() {
  const int32_t cell = 2 * G().TileSize;
  // A character is at rest when its real position, less four times its pixel offset, equals its
  // cell. The call also updates `moving`.
  const bool lagging = realX - 4 * pixelOffsetX != cell * x || realY - 4 * pixelOffsetY != cell * y;
  moving = lagging ? 1 : 0;
  return lagging;
}

int32_t Game_Character::GetScreenX(bool wrap) const {
  const Game_Globals& g = G();
  const Game_Map& map = g.GameMap;
  const int32_t t = g.TileSize;
  int32_t sx = Ceil4(realX - map.scrollX) + t / 2;
  if (map.loopHorizontal) {
    const int32_t mw = map.GetWidth() * t;
    const int32_t vw = g.ScreenWidth / std::max(g.ScreenScale, 1);
    if (mw > 0) {
      // Wrapping raises the value into 0 and above, and anything past the centred margin plus the
      // view width is moved back a map width. Example: map 640, view 320 gives a threshold of 480,
      // so 500 becomes -140.
      if (wrap) sx = RaiseTo(sx, 0, mw);
      if (sx > std::max(0, (mw - vw) / 2) + vw) sx -= mw;
    }
  }
  return sx + shakeOffsetX;  // the character's own shake; the sprite adds the map's
}

int32_t Game_Character::GetScreenY(bool wrap) const {
  const Game_Globals& g = G();
  const Game_Map& map = g.GameMap;
  const int32_t t = g.TileSize;
  // The jump arc: 0 at both ends, highest on screen in the middle.
  const int32_t d = jumpCount > jumpPeak ? jumpCount - jumpPeak : jumpPeak - jumpCount;
  const int32_t divisor = std::max(160 / std::max(t, 1), 1);
  // Example: peak 8, count 8, tile 32 gives divisor 5 and arc -192 / 5 = -38. At the start and
  // end, d equals the peak and the arc is 0.
  const int32_t arc = (d * d - jumpPeak * jumpPeak) * 3 / divisor;
  int32_t sy = arc + Ceil4(realY - map.scrollY) - lift + t;
  if (map.loopVertical) {
    const int32_t mh = map.GetHeight() * t;
    const int32_t floor = VerticalWrapFloor();
    if (mh > 0) {
      if (wrap) sy = RaiseTo(sy, floor, mh);
      if (sy > mh) sy -= mh;
      if (sy <= floor) sy += mh;
    }
  }
  return sy + shakeOffsetY;
}

int32_t Game_Character::GetSortY(bool) const {
  const Game_Globals& g = G();
  const Game_Map& map = g.GameMap;
  const int32_t t = g.TileSize;
  int32_t sy = Ceil4(realY - map.scrollY) + t;
  if (map.loopVertical) {
    const int32_t mh = map.GetHeight() * t;
    const int32_t floor = VerticalWrapFloor();
    if (mh > 0) {
      sy = RaiseTo(sy, floor, mh);
      // A wrapped sort row past the map height, less a quarter of the scroll, moves back a map
      // height, and the two checks that follow keep it in floor..height.
      if (sy > mh - map.scrollY / 4) sy -= mh;
      if (sy <= floor) sy += mh;
      if (sy > mh) sy -= mh;
    }
  }
  return sy + shakeOffsetY;
}

void Game_Character::SetGraphic(const std::string& name) {
  graphicName = name;
  sheetLayout = 0;
  auto holds = [&name](const char* a, const char* b) {
    return name.find(a) != std::string::npos || name.find(b) != std::string::npos;
  };
  // The later tests win: a "$" name gives -1 even when it also holds "T.png". Only all-lower or
  // all-upper extensions match.
  if (holds("T.png", "T.PNG")) sheetLayout = 1;
  if (holds("TX.png", "TX.PNG")) sheetLayout = 2;
  if (holds("$.png", "$.PNG")) sheetLayout = -1;
}

void Game_Character::SetOverlayGraphic(const std::string& name, int32_t slot) {
  // Slots are clamped to 1..5 and the list grows to fit. Trailing empty names are then trimmed, so
  // clearing the last slot shortens the list.
  slot = std::clamp(slot, 1, 5);
  if (overlayGraphics.size() < static_cast<size_t>(slot)) overlayGraphics.resize(slot);
  overlayGraphics[static_cast<size_t>(slot) - 1] = name;
  overlaysChanged = 1;
  while (!overlayGraphics.empty() && overlayGraphics.back().empty()) overlayGraphics.pop_back();
}

int32_t Game_Character::MoveSpeedValue() const {
  // The party's table is words 1, 3, ..., 13, the events' words 2, 4, ..., 14.
  const int32_t speed = std::clamp<int32_t>(moveSpeed, 0, kSpeedTableSize - 1);
  // Example: speed 3 reads word 7 for the party and word 8 for events.
  const size_t word = static_cast<size_t>(2 * speed + ((isPlayer || isFollower) ? 1 : 2));
  return map_settings::Word(G().BasicData, word, 1 << speed);
}

int32_t Game_Character::AnimationThreshold(int32_t animSpeed, int32_t patternsPerDirection) {
  static constexpr int32_t kThreeFrames[kSpeedTableSize] = {0, 6, 10, 16, 24, 60, 84};
  // Five-pattern sheets step faster: entries 1..4 halved, 5 by 2/3, 6 by 3/4.
  static constexpr int32_t kFiveFrames[kSpeedTableSize] = {0, 3, 5, 8, 12, 40, 63};
  // Any count other than 5 uses the three-pattern table.
  const int32_t i = std::clamp<int32_t>(animSpeed, 0, kSpeedTableSize - 1);
  return patternsPerDirection == 5 ? kFiveFrames[i] : kThreeFrames[i];
}
