#include "data/common_event.h"

#include "catalogue/catalogue.h"
#include "data/data_file.h"
#include "data/data_report.h"

namespace {

enum class Marker { kEnd, kNext, kFail };

// 0 fails the record; `end` ends it; `next` (or `alsoNext`) opens the following section;
// anything else is a record of another version: reported, and the record ends.
Marker ReadMarker(Game_DataCursor& cursor, uint8_t end, uint8_t next, int alsoNext = -1) {
  const uint8_t m = cursor.ReadByte();
  if (cursor.overrun || m == 0) return Marker::kFail;
  if (m == end) return Marker::kEnd;
  if (m == next || m == alsoNext) return Marker::kNext;
  ShowDataMessageBox(LookupMessageUtf8("読み込み失敗"),
                     LookupMessageUtf8("コモンイベントファイルの読み込みに失敗しました。\r\nデータ"
                                       "のバージョンが違う可能性があります、最新ツールでロードし"
                                       "てください。"));
  return Marker::kEnd;
}

// Stored lists overwrite the first elements and grow the list; they never shrink it.
template <typename T, typename ReadOne>
bool ReadGrowingList(Game_DataCursor& cursor, std::vector<T>& list, size_t minWidth,
                     ReadOne readOne) {
  const int32_t n = cursor.ReadInt32();
  if (!cursor.CheckCount(n, minWidth)) return false;
  if (list.size() < static_cast<size_t>(n)) list.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) readOne(cursor, list[static_cast<size_t>(i)]);
  return !cursor.overrun;
}

// `texts.assign(n, std::string())`, the texts kept keeping their storage.
void ClearTexts(std::vector<std::string>& texts, size_t n) {
  texts.resize(n);
  for (std::string& text : texts) text.clear();
}

void ReadText(Game_DataCursor& c, std::string& out) {
  c.ReadStringInto(out);
}
void ReadNumber(Game_DataCursor& c, int32_t& out) {
  out = c.ReadInt32();
}
void ReadOneByte(Game_DataCursor& c, uint8_t& out) {
  out = c.ReadByte();
}

bool ReadSectionA(Game_DataCursor& cursor, Game_CommonEvent& e) {
  if (!ReadGrowingList(cursor, e.argNames, 4, ReadText)) return false;
  if (!ReadGrowingList(cursor, e.argSettings, 1, ReadOneByte)) return false;
  const int32_t textLists = cursor.ReadInt32();
  if (!cursor.CheckCount(textLists, 4)) return false;
  if (e.selectionTexts.size() < static_cast<size_t>(textLists)) e.selectionTexts.resize(textLists);
  for (int32_t i = 0; i < textLists; ++i) {
    if (!ReadGrowingList(cursor, e.selectionTexts[i], 4, ReadText)) return false;
  }
  const int32_t valueLists = cursor.ReadInt32();
  if (!cursor.CheckCount(valueLists, 4)) return false;
  if (e.selectionValues.size() < static_cast<size_t>(valueLists)) {
    e.selectionValues.resize(valueLists);
  }
  for (int32_t i = 0; i < valueLists; ++i) {
    if (!ReadGrowingList(cursor, e.selectionValues[i], 4, ReadNumber)) return false;
  }
  return ReadGrowingList(cursor, e.initialValues, 4, ReadNumber);
}

// Makes a record read before equal to a fresh one as far as Read can tell, its lists keeping
// their storage: the command list is read over in place (ReadEventCommandList), so a reset
// that reads the same file again allocates nothing per command. Every field is set here; a
// field added to the record must be added too.
void ClearKeepingStorage(Game_CommonEvent& e) {
  static_assert(sizeof(Game_CommonEvent) == 360,
                "a new field of Game_CommonEvent must be cleared here");
  e.id = 0;
  e.name.clear();
  e.trigger = 0x20;
  e.conditionVariable = 2000000;
  e.conditionValue = 0;
  e.argCounts = {0, 0};
  // The command list is left to Read, which reads over it; only a record damaged before its
  // list (and so a failed load) keeps the old commands.
  e.options.assign(1, 0);
  e.memo.clear();
  // The argument names and settings, selection lists and initial values: Read sets them
  // back before it reads anything.
  e.extraNumber = 0;
  ClearTexts(e.selfVariableNames, Game_CommonEvent::kSelfVariableCount);
  e.extraText1.clear();
  e.extraText2.clear();
  e.returnSlot = -1;
}

void ShowDamagedFile(std::string_view path) {
  ShowDataMessageBox(
      "Error", FormatMessageText(
                   LookupMessageUtf8("コモンイベントファイル \"%s\"が破損しています。"), {path}));
}

}  // namespace

bool Game_CommonEvent::Read(Game_DataCursor& cursor) {
  ClearTexts(argNames, kArgNameCount);
  argSettings.assign(kArgSettingCount, 0);
  selectionTexts.assign(kSelectionCount, {});
  selectionValues.assign(kSelectionCount, {});
  initialValues.assign(kInitialValueCount, 0);

  if (cursor.ReadByte() == 0 || cursor.overrun) return false;
  id = cursor.ReadInt32();
  trigger = cursor.ReadByte();
  conditionVariable = cursor.ReadInt32();
  conditionValue = cursor.ReadInt32();
  cursor.ReadBytes(argCounts);
  cursor.ReadStringInto(name);
  if (!ReadEventCommandList(cursor, cursor.ReadInt32(), commands)) return false;

  const int32_t optionCount = cursor.ReadInt32();
  if (!cursor.CheckCount(optionCount, 1)) return false;
  if (options.size() < static_cast<size_t>(optionCount)) options.resize(optionCount);
  cursor.ReadBytes({options.data(), static_cast<size_t>(optionCount)});
  if (optionCount >= 1) cursor.ReadStringInto(memo);
  if (cursor.overrun) return false;

  if (Marker m = ReadMarker(cursor, 0x8E, 0x8F, 0x90); m != Marker::kNext) {
    return m == Marker::kEnd;
  }
  if (!ReadSectionA(cursor, *this)) return false;

  if (Marker m = ReadMarker(cursor, 0x8F, 0x90); m != Marker::kNext) {
    return m == Marker::kEnd;
  }
  extraNumber = cursor.ReadInt32();
  selfVariableNames.resize(kSelfVariableCount);
  for (std::string& s : selfVariableNames) cursor.ReadStringInto(s);
  if (cursor.overrun) return false;

  if (Marker m = ReadMarker(cursor, 0x90, 0x91); m != Marker::kNext) {
    return m == Marker::kEnd;
  }
  cursor.ReadStringInto(extraText1);

  if (Marker m = ReadMarker(cursor, 0x91, 0x92); m != Marker::kNext) {
    return m == Marker::kEnd;
  }
  cursor.ReadStringInto(extraText2);
  returnSlot = cursor.ReadInt32();

  // The last marker: 0x92 ends the record; there is no further section to open.
  return ReadMarker(cursor, 0x92, 0x92) != Marker::kFail;
}

void ResizeCommonEventList(std::vector<Game_CommonEvent>& list, size_t n) {
  list.resize(n);
  for (size_t i = 0; i < list.size(); ++i) list[i].id = static_cast<int32_t>(i);
}

int32_t LoadCommonEvents(std::string_view path, std::vector<Game_CommonEvent>& list) {
  Game_DataCursor cursor;
  if (!ReadWholeDataFile(path, cursor)) {
    ShowDataMessageBox(LookupMessageUtf8("読み込みエラー"),
                       LookupMessageUtf8("コモンイベントデータの読み込みに失敗しました"));
    return 0;
  }
  return ReadCommonEventsDat(cursor, path, list);
}

int32_t ReadCommonEventsDat(Game_DataCursor& cursor, std::string_view path,
                            std::vector<Game_CommonEvent>& list) {
  Game_DataFileHeader header;
  if (!OpenDataFileBody(cursor, 'C', DataHeaderLayout::kData10, header)) {
    ShowDamagedFile(path);
    return 0;
  }
  const uint8_t version = cursor.ReadByte();
  if (version != 0x8F && version != 0x90 && version != 0xC9) {
    ShowDamagedFile(path);
    return 0;
  }
  // Each record needs well over 20 bytes; the count cannot outrun the file.
  const int32_t count = cursor.ReadInt32();
  if (!cursor.CheckCount(count, 20)) {
    ShowDamagedFile(path);
    return 0;
  }
  ResizeCommonEventList(list, static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    Game_CommonEvent& e = list[static_cast<size_t>(i)];
    ClearKeepingStorage(e);
    const bool ok = e.Read(cursor);
    e.id = i;
    if (!ok) {
      ShowDamagedFile(path);
      return 0;
    }
  }
  const uint8_t trailer = cursor.ReadByte();
  if (cursor.overrun || (trailer != 0x8F && trailer != 0x90)) {
    ShowDamagedFile(path);
    return 0;
  }
  if (!VerifyDataFileChecksum(cursor, header, path)) return 0;
  return 1;
}

int32_t LoadCommonEventFile(std::string_view path, int32_t firstSlot,
                            std::vector<Game_CommonEvent>& list) {
  if (firstSlot < 0) return -1;
  Game_DataCursor cursor;
  if (!ReadWholeDataFile(path, cursor)) return -1;
  return ReadCommonEventFile(cursor, firstSlot, list);
}

int32_t ReadCommonEventFile(Game_DataCursor& cursor, int32_t firstSlot,
                            std::vector<Game_CommonEvent>& list) {
  if (firstSlot < 0) return -1;
  const int32_t magic = cursor.ReadInt32();
  if (magic != kCommonFileMagicCodePage && magic != kCommonFileMagicUtf8) return -1;
  cursor.textsAreUtf8 = magic == kCommonFileMagicUtf8;
  const int32_t count = cursor.ReadInt32();
  if (cursor.overrun || !cursor.CheckCount(count, 20)) return -1;
  const size_t needed = static_cast<size_t>(firstSlot) + static_cast<size_t>(count);
  ResizeCommonEventList(list, std::max(list.size(), needed));
  for (int32_t i = 0; i < count; ++i) {
    Game_CommonEvent& e = list[static_cast<size_t>(firstSlot) + i];
    // A failing record is not reported; the next one is read from where it stopped.
    e.Read(cursor);
    e.id = firstSlot + i;
  }
  return count;
}
