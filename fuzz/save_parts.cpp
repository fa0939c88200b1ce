// The parts of a save on arbitrary bytes. The first byte picks the reader (its value modulo
// 6: system, character, map, party, variables, variable database) and, in bit 7, the text
// encoding; the second the save format (90..140). What a reader took must write back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/data_report.h"
#include "game_globals.h"
#include "interpreter/variables.h"
#include "map/game_character.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "presentation/game_system.h"
#include "save/database_save.h"
#include "save/save_cursor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const bool quiet = [] {
    // The variable database's definition file is absent here: reported, never fatal.
    SetDataReportSink([](const Game_DataReport&) {});
    SetDataTerminateHook([](int) {});
    return true;
  }();
  (void)quiet;
  Game_SaveCursor cursor;
  cursor.BeginRead(std::vector<uint8_t>(data + 2, data + size),
                   static_cast<int16_t>(90 + data[1] % 51), (data[0] & 0x80) != 0);
  const auto writeBack = [&cursor](auto&& write) {
    cursor.BeginMeasure();
    write();
  };
  switch ((data[0] & 0x7F) % 6) {
    case 0: {
      Game_System system;
      int language = 1;
      system.ReadSaveData(cursor, language);
      writeBack([&] { system.WriteSaveData(cursor, 20, 20); });
      break;
    }
    case 1: {
      Game_Character character;
      character.ReadSaveData(cursor);
      writeBack([&] { character.WriteSaveData(cursor); });
      break;
    }
    case 2: {
      Game_Map map;
      map.ReadSaveData(cursor, false);
      writeBack([&] { map.WriteSaveData(cursor); });
      break;
    }
    case 3: {
      Game_Player player;
      player.ReadPartySaveData(cursor);
      writeBack([&] { player.WritePartySaveData(cursor); });
      break;
    }
    case 4: {
      Game_Variables store;
      store.ReadSaveData(cursor, false);
      writeBack([&] { store.WriteSaveData(cursor); });
      break;
    }
    default: {
      Game_Database database;
      ReadVariableDbSaveData(cursor, database);
      writeBack([&] { WriteVariableDbSaveData(cursor, database); });
      break;
    }
  }
  return 0;
}
