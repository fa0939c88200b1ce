// Common events: the scripts shared by the whole game, one global list indexed by ID, loaded
// from BasicData/CommonEvent.dat and extended from .common files.
//
// Record layout: marker byte (not 0); int32 ID; trigger byte; int32 condition variable;
// int32 condition value; 2 count bytes; name; int32 command count + commands; int32 option
// count + option bytes; memo string (only with at least one option byte); then sections, each
// announced by a marker byte:
//   0x8E end | 0x8F/0x90 section A: argument names, argument settings, selection texts,
//   selection values, initial values
//   0x8F end | 0x90 section B: int32 extra number, exactly 100 self-variable names
//   0x90 end | 0x91 section C: extra text 1
//   0x91 end | 0x92 section D: extra text 2, int32 return slot
//   0x92 end
// CommonEvent.dat: 10-byte header (type "C"), version byte 0x8F/0x90/0xC9, int32 count,
// records, trailer byte 0x8F/0x90. A .common file: int32 magic (0x030C386C code-page texts,
// 0x030C386D UTF-8), int32 count, records; no header, never scrambled.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_cursor.h"
#include "data/event_command.h"

inline constexpr int32_t kCommonFileMagicCodePage = 0x030C386C;
inline constexpr int32_t kCommonFileMagicUtf8 = 0x030C386D;

struct Game_CommonEvent {
  static constexpr size_t kArgNameCount = 11;
  static constexpr size_t kArgSettingCount = 10;
  static constexpr size_t kSelectionCount = 10;
  static constexpr size_t kInitialValueCount = 5;
  static constexpr size_t kSelfVariableCount = 100;

  int32_t id = 0;  // its index in CommonEvents
  std::string name;
  // Low four bits the trigger kind, high four bits the run condition's comparison.
  uint8_t trigger = 0x20;
  int32_t conditionVariable = 2000000;
  int32_t conditionValue = 0;
  std::array<uint8_t, 2> argCounts = {0, 0};
  std::vector<Game_EventCommand> commands = {Game_EventCommand{}};  // ends with code -1
  std::vector<uint8_t> options = {0};
  std::string memo;
  std::vector<std::string> argNames = std::vector<std::string>(kArgNameCount);
  std::vector<uint8_t> argSettings = std::vector<uint8_t>(kArgSettingCount);
  std::vector<std::vector<std::string>> selectionTexts =
      std::vector<std::vector<std::string>>(kSelectionCount);
  std::vector<std::vector<int32_t>> selectionValues =
      std::vector<std::vector<int32_t>>(kSelectionCount);
  std::vector<int32_t> initialValues = std::vector<int32_t>(kInitialValueCount);
  int32_t extraNumber = 0;
  std::vector<std::string> selfVariableNames = std::vector<std::string>(kSelfVariableCount);
  std::string extraText1;
  std::string extraText2;
  int32_t returnSlot = -1;  // self-variable slot that receives a returned value; -1 none

  // Reads one record at the cursor. False when the record is damaged (a 0 marker, a bad
  // count, a short file); the fields read so far keep their new values. An unknown section
  // marker shows a message box and ends the record with success.
  bool Read(Game_DataCursor& cursor);

  bool operator==(const Game_CommonEvent&) const = default;
};

// Makes `list` hold exactly n records (new ones default) and numbers every record by index.
void ResizeCommonEventList(std::vector<Game_CommonEvent>& list, size_t n);

// Loads a CommonEvent.dat at the full path `path` into `list` (the game's own: the data path's
// "BasicData/CommonEvent.dat" into the global common events). 1 when loaded; 0 when it cannot
// be opened, is damaged (message boxes) or its version or trailer byte is wrong (the
// damaged-file message). A checksum mismatch runs the broken-file procedure. Once the count
// is read the list holds exactly that many records, each read as into an empty list; the
// records it held lend their command lists' storage (a reset loads the same file again).
int32_t LoadCommonEvents(std::string_view path, std::vector<Game_CommonEvent>& list);

// Reads the records of a .common file into `list` from `firstSlot` on, growing the list to
// firstSlot + n when shorter. The number of records read, or -1 when the file cannot be read,
// its magic is unknown, the slot is negative or the count is bad.
int32_t LoadCommonEventFile(std::string_view path, int32_t firstSlot,
                            std::vector<Game_CommonEvent>& list);

// The two loaders on a whole file already in the cursor (position 0); `path` names the file
// in reports and for the broken-file procedure.
int32_t ReadCommonEventsDat(Game_DataCursor& cursor, std::string_view path,
                            std::vector<Game_CommonEvent>& list);
int32_t ReadCommonEventFile(Game_DataCursor& cursor, int32_t firstSlot,
                            std::vector<Game_CommonEvent>& list);
