// Our writer of Game.dat. Strings are stored as given (code-page bytes for a file that is not
// UTF-8). String setting 2 is not stored as a string: its characters are spread over the two
// piece tables, as the reader assembles them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/game_basic_data.h"

struct Writer_GameDat {
  std::vector<int8_t> bytes;
  std::vector<std::string> strings;  // index 2 is written through the piece tables
  std::vector<int16_t> words;
  uint8_t trailer = 0xC2;
  bool utf8 = true;
  bool scrambled = false;
  std::array<uint8_t, 3> seeds = {0, 0, 0};

  // The defaults of Game_BasicData, to be changed by the caller.
  static Writer_GameDat FromDefaults();
  std::vector<uint8_t> Build() const;
};
