// The picture part of a save on arbitrary bytes: the list reader, then everything a game
// does with pictures it read (measuring, every property, a frame's update) and the writer.
// The first byte picks the text encoding (bit 0); the second the save format (100..140).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game_globals.h"
#include "presentation/game_picture_list.h"
#include "save/save_cursor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  ScopedGlobals globals;
  Game_SaveCursor cursor;
  cursor.BeginRead(std::vector<uint8_t>(data + 2, data + size),
                   static_cast<int16_t>(100 + data[1] % 41), (data[0] & 1) != 0);
  Game_PictureList& list = globals->PictureList;
  list.ReadSaveData(cursor, false);
  for (Game_Picture& p : list.pictures) {
    p.Draw(false);
    for (int32_t code = -1; code <= 23; ++code) p.GetProperty(code);
  }
  list.Update();
  cursor.BeginMeasure();
  list.WriteSaveData(cursor);
  return 0;
}
