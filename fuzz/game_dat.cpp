// Game.dat reader on arbitrary bytes: no crash, no read outside the buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/data_report.h"
#include "data/game_basic_data.h"
#include "game_globals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    SetDataReportSink([](const Game_DataReport&) {});
    SetDataTerminateHook([](int) {});
    return true;
  }();
  (void)quiet;
  Game_DataCursor cursor(std::vector<uint8_t>(data, data + size));
  Game_BasicData settings;
  settings.Read(cursor, true);
  return 0;
}
