// The map-file reader on arbitrary bytes (a whole file, header included).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/data_report.h"
#include "data/map_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    SetDataReportSink([](const Game_DataReport&) {});
    SetDataTerminateHook([](int) {});
    return true;
  }();
  (void)quiet;
  Game_DataCursor cursor(std::vector<uint8_t>(data, data + size));
  Game_MapData map;
  // No file behind this name: the broken-file procedure finds nothing to rename.
  if (map.Parse(cursor, "fuzz.mps", "/nonexistent-fuzz-folder/fuzz.mps")) {
    map.FindEvent(1);
    for (int layer = 0; layer < 3; ++layer) map.Cell(layer, map.mapInfo.width - 1, 0);
  }
  return 0;
}
