// Where each part of a save file begins, measured by the part writers on the snapshot the
// file was written from (the save manager keeps it cached after a save): for tests that
// change one part of a real file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "save/database_save.h"
#include "save/save_cursor.h"
#include "save/save_file.h"
#include "save/save_state.h"

struct SavePartStart {
  const char* part;
  size_t at;  // offset in the file, the 20-byte header included
};

// The body's parts in their order, then the end byte.
inline std::vector<SavePartStart> SavePartStarts(Game_SaveState& state, const std::string& title) {
  Game_SaveCursor c;
  c.BeginMeasure();
  c.WriteBytes(std::vector<uint8_t>(kSaveHeaderSize));
  c.WriteByte(kSaveFlagByte);
  WriteSaveHeader(c, title);
  std::vector<SavePartStart> starts;
  const auto mark = [&](const char* part) { starts.push_back({part, c.position}); };
  mark("map");
  state.map.WriteSaveData(c);
  mark("system");
  state.system.WriteSaveData(c);
  mark("variables");
  state.variables.WriteSaveData(c);
  mark("party");
  state.player.WritePartySaveData(c);
  mark("pictures");
  state.pictures.WriteSaveData(c);
  mark("variable database");
  WriteVariableDbSaveData(c, state.variableDatabase);
  mark("replay");
  c.WriteByte(0);
  mark("end byte");
  return starts;
}

// The index of the picture part in SavePartStarts.
inline constexpr size_t kSavePicturePart = 4;
