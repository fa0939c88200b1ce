// Our writers of common-event records, CommonEvent.dat and .common files. Strings are stored
// as given.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "data/common_event.h"
#include "data/data_writer.h"

// How much of a record is written after its memo: 0 no section, 1 section A, 2 A and B,
// 3 up to C, 4 all four.
void WriteCommonEvent(Game_DataWriter& out, const Game_CommonEvent& event, int sections = 4);

struct Writer_CommonEventDat {
  std::vector<Game_CommonEvent> events;
  int sections = 4;
  uint8_t version = 0x90;
  uint8_t trailer = 0x90;
  bool utf8 = true;
  bool scrambled = false;
  std::array<uint8_t, 3> seeds = {0, 0, 0};

  std::vector<uint8_t> Build() const;
};

// A .common file: magic (UTF-8 or code-page texts), count, records.
std::vector<uint8_t> BuildCommonFile(const std::vector<Game_CommonEvent>& events, bool utf8,
                                     int sections = 4);
