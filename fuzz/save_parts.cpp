// The system part and the character part of a save on arbitrary bytes. The first byte picks
// the reader (bit 0) and the text encoding (bit 1); the second the save format (90..140).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/game_character.h"
#include "presentation/game_system.h"
#include "save/save_cursor.h"
#include "shell/globals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  Game_SaveCursor cursor;
  cursor.BeginRead(std::vector<uint8_t>(data + 2, data + size),
                   static_cast<int16_t>(90 + data[1] % 51), (data[0] & 2) != 0);
  if (data[0] & 1) {
    Game_Character character;
    character.ReadSaveData(cursor);
    // What was read must write back without trouble.
    cursor.BeginMeasure();
    character.WriteSaveData(cursor);
  } else {
    Game_System system;
    int language = 1;
    system.ReadSaveData(cursor, language);
    cursor.BeginMeasure();
    system.WriteSaveData(cursor, 20, 20);
  }
  return 0;
}
