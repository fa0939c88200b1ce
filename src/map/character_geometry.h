// Small geometry of cells shared by the steps, the party and the map events: direction
// offsets, wrapping into a map and the short way round a looping map.
#pragma once

#include <cstdint>
#include <utility>

class Game_Character;

namespace character_geometry {

// The cell offset of numpad direction d; 0, 5 and anything else give (0, 0).
inline std::pair<int32_t, int32_t> Offset(int32_t d) {
  switch (d) {
    case 1:
      return {-1, 1};
    case 2:
      return {0, 1};
    case 3:
      return {1, 1};
    case 4:
      return {-1, 0};
    case 6:
      return {1, 0};
    case 7:
      return {-1, -1};
    case 8:
      return {0, -1};
    case 9:
      return {1, -1};
    default:
      return {0, 0};
  }
}

// v modulo m into 0 .. m - 1 (m > 0).
inline int32_t Mod(int32_t v, int32_t m) {
  const int32_t r = v % m;
  return r < 0 ? r + m : r;
}

// A difference d along an axis of `period` cells: on a looping axis d + period or
// d - period when strictly shorter.
inline int32_t ShortWay(int32_t d, bool loops, int32_t period) {
  if (!loops) return d;
  auto mag = [](int64_t v) { return v < 0 ? -v : v; };
  const int64_t up = int64_t{d} + period;
  const int64_t down = int64_t{d} - period;
  int64_t best = d;
  if (mag(up) < mag(best)) best = up;
  if (mag(down) < mag(best)) best = down;
  return static_cast<int32_t>(best);
}

// Whether the setting of movement directions is 8 (else 4; any other value moves nothing).
int32_t MovementDirections();

// The step toward cell (tx, ty) taken the short way, each single step through `step`
// (the character's own steps or a map event's).
using StepFunction = void (*)(Game_Character& c, int32_t d, bool turnFirst);
void StepTowardCell(Game_Character& c, int32_t tx, int32_t ty, StepFunction step);

}  // namespace character_geometry

// Whether no visible solid map event covers cell (x, y).
bool IsCellClearOfEvents(int32_t x, int32_t y);
