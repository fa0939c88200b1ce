// The Game.dat settings that the map and its characters read, by name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/game_basic_data.h"

namespace map_settings {

inline int32_t Byte(const Game_BasicData& data, size_t index, int32_t fallback) {
  return index < data.settingBytes.size() ? data.settingBytes[index] : fallback;
}
inline int32_t Word(const Game_BasicData& data, size_t index, int32_t fallback) {
  return index < data.settingWords.size() ? data.settingWords[index] : fallback;
}

// Byte 1 = 8: sheets hold eight directions.
inline bool DiagonalGraphics(const Game_BasicData& d) {
  return Byte(d, 1, 8) == 8;
}
// Byte 7: walking patterns per direction (3 or 5).
inline int32_t PatternsPerDirection(const Game_BasicData& d) {
  return Byte(d, 7, 3);
}
// Byte 8 = 1: a step moves a whole tile (two cells).
inline bool WholeTileSteps(const Game_BasicData& d) {
  return Byte(d, 8, 0) == 1;
}
// Byte 9 = 1: characters may stand half a tile above the top row.
inline bool HalfCellAllowance(const Game_BasicData& d) {
  return Byte(d, 9, 0) == 1;
}
// Byte 34 not 0: the walking animation simply cycles through the patterns.
inline bool CyclingAnimation(const Game_BasicData& d) {
  return Byte(d, 34, 0) != 0;
}

}  // namespace map_settings
