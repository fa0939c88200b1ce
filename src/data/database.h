// The three databases (system, user, variable): each a list of types; a type is a table
// whose columns are items and whose rows are data. Every cell holds a number or a text.
//
// Contract of the access operations (all indexes int32, counted from 0):
// - A cell is named by (type, data, item). The item's kind says which cell of the row it
//   is: 1000 + n is the row's n-th number cell, 2000 + n its n-th string cell.
// - Reads never fail. A type, row or item that does not exist is reported in the error box
//   (see GetNumber) and answered with a fallback: 0, the item's initial value, "" or
//   "<<ERROR>>". A kind that does not match the call, or a cell index that the row does not
//   hold (after a re-layout), answers 0 or "<<ERROR>>" quietly.
// - Writes return false and store nothing when the cell does not exist or the item's kind
//   does not match. A variable database without types reports and answers true.
// - Reports set DataSettings().DbReadMissFlag; their third (or second) line is the location text of
//   the running event, from the hook installed with SetDatabaseLocationSource.
// - Rows are kept at most 10,000 per type by every operation that grows a type; rows a file
//   brings are kept as stored.
// - GetNumberPtr gives a pointer that stays valid only until the rows or cells of that type
//   change; keep indexes, not pointers, across frames.
//
// The database selector of event commands and of the name maps: 0 variable, 1 system,
// 2 user (DatabaseBySelector).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Game_DataCursor;
class Game_DataWriter;

inline constexpr int32_t kDbMaxRows = 10000;
// Rows of types without items take no bytes in a file, so the bytes cannot bound them: one
// file may hold this many of them in all (ten times the rows one type can address).
inline constexpr int64_t kDbMaxCellLessRows = 100000;
inline constexpr int32_t kDbMaxItems = 100;

inline bool IsDbNumberKind(int32_t kind) {
  return kind >= 1000 && kind <= 1999;
}
inline bool IsDbStringKind(int32_t kind) {
  return kind >= 2000 && kind <= 2999;
}

// Turns the raw bytes of a string stored in a save into UTF-8 (code-page conversion, token
// upgrade). Given to the block readers when they read a save instead of a data file.
using Game_DbSaveText = std::function<std::string(std::string raw)>;

// One row.
struct Game_DbData {
  std::vector<int32_t> numberCells;
  std::vector<std::string> stringCells = {std::string()};

  // Reads the row's cells; data-file strings unless `saveText` is given. False on overrun.
  bool Read(Game_DataCursor& cursor, int32_t numberCount, int32_t stringCount,
            const Game_DbSaveText* saveText = nullptr);
  // Numbers as int32, then strings as int32 count (NUL included), UTF-8 bytes and NUL; a row
  // shorter than the counts is padded (0, empty).
  void Write(Game_DataWriter& out, int32_t numberCount, int32_t stringCount) const;

  bool operator==(const Game_DbData&) const = default;
};

// The data block of one type.
struct Game_DbTypeData {
  std::vector<int32_t> itemKinds = {2000};
  std::vector<Game_DbData> rows = {Game_DbData()};
  int32_t marker = -2;       // -2 current layout, -1 without data-name mode
  int32_t dataNameMode = 0;  // see Game_Database::GetDataName

  // Reads one block (any of the three layouts). False on overrun: a count that cannot fit in
  // the bytes left is refused before anything is sized by it, and rows without cells are
  // taken from `cellLessRows`, the budget of the whole file (kDbMaxCellLessRows for this
  // block alone when none is given).
  bool Read(Game_DataCursor& cursor, const Game_DbSaveText* saveText = nullptr,
            int64_t* cellLessRows = nullptr);
  // Writes the block in the current layout (-2, mode, kinds, rows); sets `marker` to -2.
  void Write(Game_DataWriter& out);

  int32_t NumberItemCount() const;
  int32_t StringItemCount() const;

  bool operator==(const Game_DbTypeData&) const = default;
};

// The definition of one type, from the .project file.
struct Game_DbType {
  std::string typeName;
  std::vector<std::string> itemNames = {std::string()};
  std::vector<std::string> dataNames = {std::string()};
  std::string memo;
  std::vector<uint8_t> itemSettings = std::vector<uint8_t>(100, 0);
  std::vector<std::string> itemTexts = {std::string()};
  std::vector<std::vector<std::string>> selectionTexts = {{}};
  std::vector<std::vector<int32_t>> selectionValues = {{}};
  std::vector<int32_t> initialValues = {0};

  // Reads one definition; `formatVersion` 0xC0 has no settings block. False on overrun.
  bool Read(Game_DataCursor& cursor, int formatVersion);

  bool operator==(const Game_DbType&) const = default;
};

enum Game_DbKind : int32_t { kDbKindUser = 0, kDbKindVariable = 1, kDbKindSystem = 2 };

struct Game_Database {
  int32_t dbKind = kDbKindVariable;
  // Links for the data-name modes 10000 + t .. 30000 + t; set by BuildDatabaseNameMaps.
  Game_Database* systemDb = nullptr;
  Game_Database* userDb = nullptr;
  Game_Database* variableDb = nullptr;
  std::vector<Game_DbTypeData> typeData;  // its length is the type count
  std::vector<Game_DbType> types;
  // The version byte and text flag of the .dat file Load took: the definitions of the
  // .project file are read with them.
  int datFormatVersion = 0xC1;
  bool datTextsAreUtf8 = false;

  // Reads DataPath + name + ".dat", then ".project". 1 on success; 0 when the .dat is
  // refused (unknown version silently; bad trailer or damaged counts with a message box). A
  // file that does not open ends the program (message box, terminate hook).
  int Load(std::string_view name);
  // The two reading steps of Load on bytes already in a cursor (`path` names the file for
  // the checksum procedure). ReadDat returns 1 when the .dat was taken; ReadProject reads
  // the definitions with the .dat's version (0xC0: no settings block) and text flag.
  int ReadDat(Game_DataCursor& cursor, std::string_view name, const std::string& path);
  int ReadProject(Game_DataCursor& cursor, std::string_view name, int version);
  // Reads only the definitions, DataPath + name + ".project", as written for a .dat of
  // `version` whose texts are UTF-8 when `utf8` is set. A file that does not open ends the
  // program as in Load.
  int LoadProject(std::string_view name, int version, bool utf8);

  int32_t TypeCount() const { return static_cast<int32_t>(typeData.size()); }

  int32_t GetNumber(int32_t type, int32_t data, int32_t item);
  std::string GetString(int32_t type, int32_t data, int32_t item, std::string* copyTo = nullptr);
  bool SetNumber(int32_t type, int32_t data, int32_t item, int32_t value);
  bool SetString(int32_t type, int32_t data, int32_t item, std::string_view value);
  int32_t* GetNumberPtr(int32_t type, int32_t data, int32_t item);

  // Row count, -1 when the type does not exist.
  int32_t GetDataCount(int32_t type) const;
  // Item count, 0 when the type does not exist.
  int32_t GetItemCount(int32_t type) const;
  // The item's kind, 0 when the type or item does not exist.
  int32_t GetItemKind(int32_t type, int32_t item) const;
  // initialValues[item] of the type's definition, 0 when there is none.
  int32_t GetInitialValue(int32_t type, int32_t item) const;
  // Names; "×NoData" (looked up) when there is no definition.
  std::string GetTypeName(int32_t type) const;
  std::string GetItemName(int32_t type, int32_t item) const;
  // The row's name by the type's dataNameMode: 0 its own dataNames, 1 the row's first
  // string cell, 2 the nearest preceding type whose mode is not 2, 10000 + t / 20000 + t /
  // 30000 + t type t of the system / user / variable database. "×NoData" when not found,
  // "×LoopError" after 50 links.
  std::string GetDataName(int32_t type, int32_t data, int32_t depth = 0) const;

  // Gives the type exactly `count` rows (growth stops at 10,000), fits every row to the
  // item layout and gives new rows the initial values. A missing type is reported.
  void SetDataCount(int32_t type, int32_t count);
  // CSV text of one type (database_csv.h). With `store` false only counts the rows; with it
  // set writes the fields into rows firstData, firstData + 1, ... (rows that do not exist
  // are passed over). At most `maxRows` lines are handled. The result is the number of rows
  // seen (1 for a text without a line break).
  int32_t ParseCsv(std::string_view text, int32_t type, int32_t firstData, int32_t maxRows,
                   bool store);
  // Reads the file at `path` (through the file layer, so archives too) and parses it; a
  // file that does not open is reported ("読み込みエラー") and gives 0.
  int32_t ImportCsv(std::string_view path, int32_t type, int32_t firstData, int32_t maxRows,
                    bool store);
  // Rebuilds the item kinds from classes (1 number, 2 string) and appends cells for added
  // items (numbers with `initial`). Rows are then padded to hold a cell for every kind.
  void SetItemLayout(int32_t type, std::span<const uint8_t> classes,
                     std::span<const int32_t> initial);
};

// The variable IDs of cells reach types 0..99, data 0..9,999 and items 0..99. A part beyond
// them names no cell: this reports the first such part (type, then data, then item) with the
// texts of a read of a missing type, row or item.
inline constexpr int32_t kDbMaxIdType = 99;
inline constexpr int32_t kDbMaxIdData = 9999;
inline constexpr int32_t kDbMaxIdItem = 99;
void ReportDbCellBeyondIds(const Game_Database& db, int32_t type, int32_t data, int32_t item);
// The report of a read of a type that `db` does not have.
void ReportDbTypeMissing(const Game_Database& db, int32_t type);

// Name maps: name → index, by exact UTF-8 bytes; a repeated name maps to its smallest index.
using Game_DbNameMap = std::map<std::string, int32_t, std::less<>>;
// DataSettings().DbTypeNameMaps [selector]: type name → type; DataSettings().DbDataNameMaps
// [selector][type]: data name (as GetDataName gives it) → row, -1 after the row was removed;
// DataSettings().DbItemNameMaps [selector][type]: item name → item.
using Game_DbTypeNameMaps = std::array<Game_DbNameMap, 3>;
using Game_DbRowNameMaps = std::array<std::vector<Game_DbNameMap>, 3>;

// The live database of a selector (0 variable, 1 system, 2 user); null for other values.
Game_Database* DatabaseBySelector(int32_t selector);

// Loads the system and user databases, adds the ten spare rows of system types 1 to 3, and
// (unless stopAfterUser) the variable database with its start-up layout tables.
void LoadDatabases(bool stopAfterUser);

// Links the three databases and rebuilds the three name maps.
void BuildDatabaseNameMaps();
// Keeps the data-name map of (selector, type) in step after `count` rows were inserted at
// `position` (count > 0) or -count rows were removed from it (count < 0).
void ShiftDataNameIndexes(int32_t selector, int32_t type, int32_t position, int32_t count);

// Variable database rows: reset to the initial values; insert `count` rows before
// `position` (false beyond 10,000 rows, negative arguments or a missing type).
void InitVariableDbData(int32_t type, int32_t data);
bool InsertVariableDbData(int32_t type, int32_t position, int32_t count);

// The location text that database reports carry (installed by the interpreter); an empty
// function restores the default, an empty text.
void SetDatabaseLocationSource(std::function<std::string()> source);
