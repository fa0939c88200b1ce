// The replay part of a save: any bytes must give a consistent record or a clean failure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "save/game_replay.h"
#include "save/save_cursor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Game_SaveCursor cursor;
  cursor.BeginRead(std::vector<uint8_t>(data, data + size), kSaveFormatVersion, true);
  Game_Replay replay;
  const bool ok = replay.ReadSaveData(cursor);
  if (ok == cursor.overrun) std::abort();
  if (replay.codes.size() != replay.values.size()) std::abort();
  if (cursor.position > size) std::abort();
  for (size_t i = 0; i < replay.codes.size(); ++i) {
    if (replay.codes[i] < kReplaySeedMarker && (replay.values[i] < 0 || replay.values[i] > 255)) {
      std::abort();
    }
  }
  return 0;
}
