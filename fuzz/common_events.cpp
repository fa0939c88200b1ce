// CommonEvent.dat and .common readers on arbitrary bytes. The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/common_event.h"
#include "data/data_report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    SetDataReportSink([](const Game_DataReport&) {});
    SetDataTerminateHook([](int) {});
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  Game_DataCursor cursor(std::vector<uint8_t>(data + 1, data + size));
  std::vector<Game_CommonEvent> list(3);
  if (data[0] & 1) {
    ReadCommonEventFile(cursor, data[0] >> 1, list);
  } else {
    // No file behind this name: the broken-file procedure finds nothing to rename.
    ReadCommonEventsDat(cursor, "/nonexistent-fuzz-folder/CommonEvent.dat", list);
  }
  return 0;
}
