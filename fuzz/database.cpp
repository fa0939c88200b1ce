// Database .dat and .project readers on arbitrary bytes, followed by reads of the cells,
// names and row counts they produced. The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/data_cursor.h"
#include "data/data_report.h"
#include "data/database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    SetDataReportSink([](const Game_DataReport&) {});
    SetDataTerminateHook([](int) {});
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  Game_DataCursor cursor(std::vector<uint8_t>(data + 1, data + size));
  cursor.textsAreUtf8 = true;
  Game_Database db;
  db.dbKind = data[0] % 3;
  if (data[0] & 0x10) {
    db.ReadProject(cursor, "fuzz", (data[0] & 0x20) ? 0xC0 : 0xC1);
    db.typeData.resize(db.types.size());
  } else {
    // No file behind this name: the broken-file procedure finds nothing to rename.
    db.ReadDat(cursor, "fuzz", "/nonexistent-fuzz-folder/fuzz.dat");
    db.types.resize(db.typeData.size() / 2);
  }
  db.systemDb = db.userDb = db.variableDb = &db;
  const int32_t probe = static_cast<int32_t>(data[size - 1]) - 2;
  for (int32_t t = -1; t < db.TypeCount() + 1 && t < 8; ++t) {
    for (int32_t d = -1; d < 4; ++d) {
      db.GetNumber(t, d, probe);
      db.GetString(t, d, probe);
      db.GetDataName(t, d);
      db.SetNumber(t, d, probe, 1);
    }
    db.SetDataCount(t, probe);
  }
  return 0;
}
