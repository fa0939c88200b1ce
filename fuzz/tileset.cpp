// The TileSetData.dat reader on arbitrary bytes (a whole file, header included).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/data_report.h"
#include "data/tileset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    SetDataReportSink([](const Game_DataReport&) {});
    SetDataTerminateHook([](int) {});
    return true;
  }();
  (void)quiet;
  Game_DataCursor cursor(std::vector<uint8_t>(data, data + size));
  std::vector<Game_TileSet> list = CreateTileSetList();
  // No file behind this name: the broken-file procedure finds nothing to rename.
  ParseTileSets(cursor, list, "/nonexistent-fuzz-folder/TileSetData.dat");
  return 0;
}
