/*
 * Records the game keys as run-length entries and plays them back pass by pass; the constructor
 * opens each recording with a seed marker. Record adds passes to an open run, FlushRun closes it,
 * and Play counts the runs down in place. ReadSaveData replaces the lists with those stored in a
 * save.
 */
#include "save/game_replay.h"

#include <cstdio>
#include <string>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "game_globals.h"
#include "interpreter/game_random.h"
#include "save/save_cursor.h"

Game_Replay::Game_Replay() {
  // The marker's value is whatever NextRandom(1) returns at construction.
  Append(kReplaySeedMarker, static_cast<int32_t>(NextRandom(1)));
}

void Game_Replay::Append(uint8_t code, int32_t value) {
  codes.push_back(code);
  values.push_back(value);
}

void Game_Replay::Record(uint8_t bits) {
  // Equal bits lengthen the open run; a run of 240 is stored at once and a new one starts, so 241
  // equal passes give an entry of 240 and an open run of 1.
  if (bits == runValue) {
    if (++runLength >= kReplayMaxRun) {
      Append(static_cast<uint8_t>(kReplayMaxRun), bits);
      runLength = 0;
    }
    return;
  }
  // Different bits store the open run first. A fresh record already counts as an open run of bits
  // 0, so Record(0) simply lengthens it.
  if (runLength != 0) Append(static_cast<uint8_t>(runLength), runValue);
  runValue = bits;
  runLength = 1;
}

void Game_Replay::FlushRun() {
  if (runLength != 0) Append(static_cast<uint8_t>(runLength), runValue);
  runValue = 0;
  runLength = 0;
}

uint8_t Game_Replay::Play() {
  while (readPosition >= 0 && static_cast<size_t>(readPosition) < codes.size()) {
    uint8_t& code = codes[readPosition];
    const int32_t value =
        readPosition < static_cast<int32_t>(values.size()) ? values[readPosition] : 0;
    // A run entry gives its bits and counts down by one; once it reaches 0, the next call steps
    // past it. An entry of 3 with bits 0x10 gives three passes of 0x10.
    if (code >= 1 && code <= 249) {
      --code;
      ++passesPlayed;
      return static_cast<uint8_t>(value);
    }
    // A matching check, a seed check before position 10, and a seed marker all fall through to the
    // step below.
    if (code == kReplaySeedCheck && readPosition >= 10) {
      const uint32_t current = NextRandom(1);
      if (static_cast<uint32_t>(value) != current) {
        char text[256];
        std::snprintf(text, sizeof text, LookupMessageUtf8("乱数シードが違います 保存=%d 現在=%d"),
                      value, static_cast<int>(current));
        ++readPosition;  // the check is passed over whatever the box's caller does next
        ReportErrorBox(true, text);
        continue;
      }
    }
    ++readPosition;
  }
  // Reached only once the read position has left the list.
  ReportErrorBox(true, LookupMessageUtf8("リプレイデータが終了しました"));
  G().ReplayFinished = true;
  ++passesPlayed;
  return 0;
}

bool Game_Replay::ReadSaveData(Game_SaveCursor& cursor) {
  uint8_t present = 0;
  if (!cursor.ReadByte(present)) return false;
  if (present != 1) return true;
  int32_t count = 0;
  // Each entry takes at least two bytes: a damaged count must not size the lists.
  if (!cursor.ReadInt32(count) || !cursor.CheckCount(count, 2)) return false;
  codes.assign(static_cast<size_t>(count), 0);
  values.assign(static_cast<size_t>(count), 0);
  for (int32_t i = 0; i < count; ++i) {
    uint8_t code = 0;
    if (!cursor.ReadByte(code)) return false;
    codes[i] = code;
    // Codes 250 and up take a four-byte value, lower codes a one-byte value.
    if (code >= kReplaySeedMarker) {
      if (!cursor.ReadInt32(values[i])) return false;
    } else {
      uint8_t value = 0;
      if (!cursor.ReadByte(value)) return false;
      values[i] = value;
    }
  }
  return true;
}
