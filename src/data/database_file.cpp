// The database files: ".dat" (cells, with a data-file header) and ".project" (definitions,
// no header), and the start-up load of the three databases.
#include <algorithm>
#include <string>

#include "catalogue/catalogue.h"
#include "data/data_cursor.h"
#include "data/data_file.h"
#include "data/data_report.h"
#include "data/data_settings.h"
#include "data/data_writer.h"
#include "data/database.h"

namespace {

bool IsDbVersionByte(uint8_t b) {
  // The same range is accepted for the version byte before the types and for the trailer byte
  // after them.
  return b >= 0xC0 && b <= 0xC2;
}

// A file that does not open ends the program.
void FailOpen(const std::string& path) {
  ShowDataMessageBox(
      LookupMessageUtf8("読み込みエラー"),
      FormatMessageText(
          LookupMessageUtf8("データベースファイル読み込みに失敗、強制終了します。\n\r\n\r%s\r\n"
                            "のファイルがあるか確認してください"),
          {path}));
  TerminateForDamagedData(1);
}

void ReportDamaged(std::string_view name) {
  // The message is only shown; each caller returns 0 after it.
  ShowDataMessageBox(
      "MsgBox", FormatMessageText(LookupMessageUtf8("データベースファイル\n%sが\n破損しているか、"
                                                    "バージョンが古い可能性があります。"),
                                  {name}));
}

// Reads a list of `count` strings into `out`, growing it to the count when shorter.
bool ReadStrings(Game_DataCursor& c, std::vector<std::string>& out, bool resizeExactly) {
  int32_t n = c.ReadInt32();
  // CheckCount runs before the resize, so a count it rejects allocates nothing.
  if (!c.CheckCount(n, 4)) return false;
  // Without resizeExactly, a longer list keeps its tail. A list of 5 read with n = 3 keeps its old
  // entries 3 and 4.
  if (resizeExactly || out.size() < static_cast<size_t>(n)) out.resize(n);
  for (int32_t i = 0; i < n; ++i) out[i] = c.ReadString();
  return !c.overrun;
}

bool ReadInts(Game_DataCursor& c, std::vector<int32_t>& out, bool resizeExactly) {
  int32_t n = c.ReadInt32();
  if (!c.CheckCount(n, 4)) return false;
  if (resizeExactly || out.size() < static_cast<size_t>(n)) out.resize(n);
  for (int32_t i = 0; i < n; ++i) out[i] = c.ReadInt32();
  return !c.overrun;
}

}  // namespace

bool Game_DbData::Read(Game_DataCursor& c, int32_t numberCount, int32_t stringCount,
                       const Game_DbSaveText* saveText) {
  // The counts come from the type's item kinds; a type with no cells reads nothing for each row.
  if (!c.CheckCount(numberCount, 4) || !c.CheckCount(stringCount, 4)) return false;
  numberCells.resize(numberCount);
  for (int32_t& cell : numberCells) cell = c.ReadInt32();
  stringCells.resize(stringCount);
  for (std::string& cell : stringCells) {
    // With saveText, each raw string passes through it; without it, the cursor's own string read
    // is used.
    cell = saveText ? (*saveText)(c.ReadRawString()) : c.ReadString();
  }
  return !c.overrun;
}

void Game_DbData::Write(Game_DataWriter& out, int32_t numberCount, int32_t stringCount) const {
  // Missing cells are written as 0 or an empty text, so every row has exactly the counts that Read
  // expects for the type.
  for (int32_t i = 0; i < numberCount; ++i)
    out.WriteInt32(i < static_cast<int64_t>(numberCells.size()) ? numberCells[i] : 0);
  for (int32_t i = 0; i < stringCount; ++i)
    out.WriteString(i < static_cast<int64_t>(stringCells.size()) ? stringCells[i] : "");
}

bool Game_DbTypeData::Read(Game_DataCursor& c, const Game_DbSaveText* saveText,
                           int64_t* cellLessRows) {
  int32_t first = c.ReadInt32();
  int32_t count = first;
  // The first value is either the item count or a marker. -1 is followed by the count. A value of
  // -2 or less is followed by dataNameMode, then the count. Example: -2, 1, 3 gives marker -2,
  // dataNameMode 1 and three items.
  if (first <= -2) dataNameMode = c.ReadInt32();
  if (first < 0) {
    marker = first;
    count = c.ReadInt32();
  }
  if (!c.CheckCount(count, 4)) return false;
  itemKinds.resize(count);
  for (int32_t& kind : itemKinds) kind = c.ReadInt32();
  const int32_t numbers = NumberItemCount(), strings = StringItemCount();
  // The row width counts four bytes per cell and is the width CheckCount uses for the row count.
  const size_t width = 4 * (static_cast<size_t>(numbers) + static_cast<size_t>(strings));

  int32_t rowCount = c.ReadInt32();
  int64_t ownBudget = kDbMaxCellLessRows;
  // The budget is shared by every block of one file through cellLessRows. With a budget B, two
  // cell-less types of r1 and r2 rows both fit only when r1 + r2 <= B. A null pointer gives this
  // block a fresh budget of its own.
  int64_t& budget = cellLessRows ? *cellLessRows : ownBudget;
  // Rows without cells take no bytes: they come out of the file's budget instead.
  const bool fits = width > 0 ? c.CheckCount(rowCount, width) : rowCount >= 0 && rowCount <= budget;
  if (fits && width == 0) budget -= rowCount;
  if (!fits) {
    // The failure is also marked on the cursor, so callers that look only at overrun see it.
    c.overrun = true;
    return false;
  }
  rows.resize(rowCount);
  for (Game_DbData& row : rows) {
    if (!row.Read(c, numbers, strings, saveText)) return false;
  }
  return !c.overrun;
}

void Game_DbTypeData::Write(Game_DataWriter& out) {
  // The block is always written in the -2 form, and marker is updated to match what is written.
  marker = -2;
  out.WriteInt32(-2);
  out.WriteInt32(dataNameMode);
  out.WriteInt32(static_cast<int32_t>(itemKinds.size()));
  for (int32_t kind : itemKinds) out.WriteInt32(kind);
  const int32_t numbers = NumberItemCount(), strings = StringItemCount();
  out.WriteInt32(static_cast<int32_t>(rows.size()));
  for (const Game_DbData& row : rows) row.Write(out, numbers, strings);
}

bool Game_DbType::Read(Game_DataCursor& c, int formatVersion) {
  typeName = c.ReadString();
  int32_t items = c.ReadInt32();
  if (!c.CheckCount(items, 4)) return false;
  itemNames.resize(items);
  for (std::string& name : itemNames) name = c.ReadString();
  if (!ReadStrings(c, dataNames, true)) return false;
  memo = c.ReadString();
  // The four per-item lists are sized to the item count first. A 0xC0 definition, which ends here,
  // then still has one entry per item, and the later reads, which only grow these lists, keep at
  // least this size.
  itemTexts.resize(items);
  selectionTexts.resize(items);
  selectionValues.resize(items);
  initialValues.resize(items);
  if (formatVersion == 0xC0) return !c.overrun;

  int32_t settings = c.ReadInt32();
  if (!c.CheckCount(settings, 1)) return false;
  // itemSettings only grows; its first settings bytes are filled from the file.
  if (itemSettings.size() < static_cast<size_t>(settings)) itemSettings.resize(settings);
  if (!c.ReadBytes(std::span<uint8_t>(itemSettings.data(), settings))) return false;
  if (!ReadStrings(c, itemTexts, false)) return false;

  int32_t lists = c.ReadInt32();
  if (!c.CheckCount(lists, 4)) return false;
  // The outer list of selection texts only grows, while each inner list takes its exact read size.
  if (selectionTexts.size() < static_cast<size_t>(lists)) selectionTexts.resize(lists);
  for (int32_t i = 0; i < lists; ++i) {
    if (!ReadStrings(c, selectionTexts[i], true)) return false;
  }
  lists = c.ReadInt32();
  if (!c.CheckCount(lists, 4)) return false;
  if (selectionValues.size() < static_cast<size_t>(lists)) selectionValues.resize(lists);
  for (int32_t i = 0; i < lists; ++i) {
    if (!ReadInts(c, selectionValues[i], true)) return false;
  }
  return ReadInts(c, initialValues, false);
}

int Game_Database::ReadDat(Game_DataCursor& cursor, std::string_view name,
                           const std::string& path) {
  Game_DataFileHeader header;
  OpenDataFileBody(cursor, 'M', DataHeaderLayout::kData10, header);
  // DbFormatVersion is 0xC0 until the version byte is read and accepted; a failed read leaves it
  // there.
  DataSettings().DbFormatVersion = 0xC0;
  const uint8_t version = cursor.ReadByte();
  if (cursor.overrun) {
    ReportDamaged(name);
    return 0;
  }
  // An unknown version byte returns 0 without the damage message.
  if (!IsDbVersionByte(version)) return 0;
  DataSettings().DbFormatVersion = version;

  int32_t typeCount = cursor.ReadInt32();
  if (cursor.CheckCount(typeCount, 8)) {
    typeData.resize(typeCount);
    int64_t cellLessRows = kDbMaxCellLessRows;
    for (Game_DbTypeData& block : typeData) {
      // A failed block stops the loop, and the trailer check that follows decides whether damage
      // is reported.
      if (!block.Read(cursor, nullptr, &cellLessRows)) break;
    }
  }
  const uint8_t trailer = cursor.ReadByte();
  if (cursor.overrun || !IsDbVersionByte(trailer)) {
    ReportDamaged(name);
    return 0;
  }
  // 1 only when the checksum also passes; everything before it must succeed first.
  return VerifyDataFileChecksum(cursor, header, path) ? 1 : 0;
}

int Game_Database::ReadProject(Game_DataCursor& project, std::string_view name, int version) {
  int32_t definitions = project.ReadInt32();
  if (!project.CheckCount(definitions, 16)) {
    ReportDamaged(name);
    return 0;
  }
  types.resize(definitions);
  for (Game_DbType& type : types) {
    // version is the .dat format version, and 0xC0 selects the short definition layout.
    if (!type.Read(project, version)) {
      ReportDamaged(name);
      return 0;
    }
  }
  return 1;
}

int Game_Database::Load(std::string_view name) {
  const std::string datPath = DataSettings().DataPath + std::string(name) + ".dat";
  Game_DataCursor cursor;
  if (!ReadWholeDataFile(datPath, cursor)) {
    FailOpen(datPath);
    return 0;
  }
  if (!ReadDat(cursor, name, datPath)) return 0;
  // The shared DbFormatVersion is copied right after ReadDat, before another database's load
  // changes it.
  datFormatVersion = DataSettings().DbFormatVersion;
  datTextsAreUtf8 = cursor.textsAreUtf8;
  cursor.Release();
  // The .project file has no header, so it is read with the version and text encoding found in the
  // .dat.
  return LoadProject(name, datFormatVersion, datTextsAreUtf8);
}

int Game_Database::LoadProject(std::string_view name, int version, bool utf8) {
  const std::string projectPath = DataSettings().DataPath + std::string(name) + ".project";
  Game_DataCursor project;
  if (!ReadWholeDataFile(projectPath, project)) {
    FailOpen(projectPath);
    return 0;
  }
  project.textsAreUtf8 = utf8;
  return ReadProject(project, name, version);
}

void LoadDatabases(bool stopAfterUser) {
  Game_DataSettings& g = DataSettings();
  // Each database is replaced by a fresh object whose kind is set before loading. The return
  // values of Load are not checked.
  g.SystemDatabase = Game_Database();
  g.SystemDatabase.dbKind = kDbKindSystem;
  g.UserDatabase = Game_Database();
  g.UserDatabase.dbKind = kDbKindUser;
  g.SystemDatabase.Load("BasicData/SysDataBase");
  g.UserDatabase.Load("BasicData/DataBase");
  // Ten spare rows at the end of each sound type, where sounds named by file are registered.
  for (int32_t type = 1; type <= 3; ++type)
    g.SystemDatabase.SetDataCount(type, g.SystemDatabase.GetDataCount(type) + 10);
  // With stopAfterUser, the variable database and the three tables below are left as they were.
  if (stopAfterUser) return;

  g.VariableDatabase = Game_Database();
  g.VariableDatabase.dbKind = kDbKindVariable;
  g.VariableDatabase.Load("BasicData/CDataBase");
  const Game_Database& v = g.VariableDatabase;
  // The three tables are rebuilt in type order and run parallel to typeData: one row count per
  // type, and one class and one initial value per item.
  g.VariableDbRowCounts.clear();
  g.VariableDbItemClasses.clear();
  g.VariableDbInitialValues.clear();
  for (int32_t type = 0; type < v.TypeCount(); ++type) {
    const Game_DbTypeData& block = v.typeData[type];
    g.VariableDbRowCounts.push_back(static_cast<int32_t>(block.rows.size()));
    std::vector<uint8_t> classes;
    std::vector<int32_t> initial;
    for (size_t item = 0; item < block.itemKinds.size(); ++item) {
      classes.push_back(static_cast<uint8_t>(block.itemKinds[item] / 1000));
      // Initial values come from the definitions and are 0 where a definition or entry is missing.
      initial.push_back(v.GetInitialValue(type, static_cast<int32_t>(item)));
    }
    g.VariableDbItemClasses.push_back(std::move(classes));
    g.VariableDbInitialValues.push_back(std::move(initial));
  }
}
