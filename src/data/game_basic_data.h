// The game's basic settings from Game.dat: three arrays addressed by index (bytes, UTF-8
// strings, 16-bit words) and whether the file's texts were UTF-8.
//
// Stored layout (offsets absolute): 10-byte header (seeds at 0, 8, 6; type "M"; "U" at 9;
// no checksum); int32 byte count + bytes; int32 string count + strings; int32 trailer offset;
// int32 piece count; int32 word count + int16 words; int32 piece table A offset; int32 piece
// table B offset; the two tables (piece count int16 each) at their offsets; trailer byte
// 0xC2 or 0xC3 at the trailer offset.
//
// The arrays only grow: a file with fewer entries leaves the others at their earlier values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_cursor.h"

// What a load of Game.dat found.
enum class Game_BasicDataLoad { Loaded, NotFound, Damaged };

struct Game_BasicData {
  static constexpr size_t kDefaultByteCount = 35;
  static constexpr size_t kDefaultStringCount = 13;
  static constexpr size_t kDefaultWordCount = 22;

  // Indexes other code names often.
  static constexpr size_t kByteTileSize = 0;
  static constexpr size_t kByteMidi = 3;  // 1: the music may be MIDI
  static constexpr size_t kByteFrameRate = 4;
  static constexpr size_t kByteCodePage = 17;
  static constexpr size_t kByteLanguage = 20;
  static constexpr size_t kByteScreenSize = 21;
  static constexpr size_t kStringTitle = 0;
  static constexpr size_t kWordVersion = 15;
  static constexpr size_t kWordScreenWidth = 16;
  static constexpr size_t kWordScreenHeight = 17;
  static constexpr size_t kWordEditorVersion = 18;

  std::vector<int8_t> settingBytes;
  std::vector<std::string> settingStrings;
  std::vector<int16_t> settingWords;
  int32_t isUtf8 = -1;  // -1 until Game.dat was read; then 1 for UTF-8 texts, else 0

  // The defaults, with the title as the Japanese catalogue text: the interface language is
  // Japanese while the globals are built, and the catalogue cannot be asked from inside
  // their construction.
  Game_BasicData();
  // The defaults again, the title looked up in the catalogue's current language.
  void SetDefaults();

  // Reads the file at `path` (a full path). 1 when read; 0 when there is no such file (a
  // message box saying so when `showErrors`), or when the file is there but cannot be read
  // as basic data: damaged, cut short or failing its trailer test (a message box naming it
  // when `showErrors`, else the error box; the settings read so far stay). Sets
  // DataSettings().CodePageIndex and DataSettings().UiLanguage from bytes 17 and 20.
  int32_t Load(std::string_view path, bool showErrors);
  // The same, telling a missing file from a damaged one.
  Game_BasicDataLoad LoadFile(std::string_view path, bool showErrors);
  // The same on a whole file already in the cursor (position 0); a damaged file is reported
  // in the error box.
  int32_t Read(Game_DataCursor& cursor, bool showErrors);

  // The game-data version word (word 15), compared by many behaviours.
  int16_t GameDataVersion() const { return settingWords[kWordVersion]; }

 private:
  // Read without the report of a damaged file: false when damaged.
  bool ReadBody(Game_DataCursor& cursor, bool showErrors);
  void FillDefaults(std::string title);
  void PutInRange();
};
