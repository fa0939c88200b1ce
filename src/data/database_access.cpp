// Cell reads and writes: the hot path of every database operand. The checks run in a fixed
// order; messages are formatted only when a report is due.
#include <string>

#include "catalogue/catalogue.h"
#include "data/data_settings.h"
#include "data/database.h"
#include "data/database_report.h"

namespace {

// The text GetString returns for a read that fails or hits an item without a string cell; a caller
// cannot tell it apart from a cell that holds this same text.
const char kError[] = "<<ERROR>>";

std::string Num(int32_t v) {
  return std::to_string(v);
}

// Case 1: a variable database that a save left without types.
bool MissingVariableDb(const Game_Database& db) {
  // Only a variable database with no type blocks at all matches. Any other database, or a variable
  // one with at least one block, goes on to the finer checks. DbReadMissFlag is set to 1 here, as
  // in each reported miss of CheckRead, and nothing in this file resets it.
  if (db.dbKind != kDbKindVariable || !db.typeData.empty()) return false;
  ReportDbError(
      LookupMessageUtf8("【DBアクセスエラー】 対象のセーブデータ内に可変DBが存在しません！"),
      LookupMessageUtf8(
          "※Tips:"
          "「セーブデータへの書き込み」機能で無から作成したセーブデータには可変DBが保存されません"),
      DbLocationText());
  DataSettings().DbReadMissFlag = 1;
  return true;
}

// None: the cell exists. Reported: a missing type or item, already reported, read as 0 or kError.
// QuietRow: the row is out of range, silently for the variable database and after a report for the
// others; GetNumber answers it with the type's initial value.
enum class Miss { None, Reported, QuietRow };

void ReportMissingType(const Game_Database& db, int32_t type) {
  ReportDbError(FormatDbMessage(
                    LookupMessageUtf8("【%s】エラー：存在しないタイプ番号 %d を読みに行っています"),
                    {DbLabel(db), Num(type)}),
                DbLocationText(), std::string());
}

void ReportMissingData(const Game_Database& db, int32_t type, int32_t data) {
  ReportDbError(
      FormatDbMessage(LookupMessageUtf8(
                          "【%s】エラー：タイプ %d に存在しないデータ番号 %d を読みに行っています"),
                      {DbLabel(db), Num(type), Num(data)}),
      DbLocationText(), std::string());
}

void ReportMissingItem(const Game_Database& db, int32_t type, int32_t data, int32_t item) {
  // GetItemCount gives 0 for a type outside the database, which can happen when
  // ReportDbCellBeyondIds calls this with a type it has not checked.
  ReportDbError(
      LookupMessageUtf8("エラー：存在しない内容番号を読みに行っています"),
      FormatDbMessage(LookupMessageUtf8("【%s】タイプ %d データ番号%d 項目%d(Max%d種)"),
                      {DbLabel(db), Num(type), Num(data), Num(item), Num(db.GetItemCount(type))}),
      DbLocationText());
}

// Cases 2 to 4 of a read; the caller has ruled out case 1.
Miss CheckRead(const Game_Database& db, int32_t type, int32_t data, int32_t item) {
  // Type, then row, then item are checked, and the first miss decides: with type 2, data -1 and
  // item 99 only the row miss is handled.
  if (type < 0 || type >= db.TypeCount()) {
    ReportMissingType(db, type);
    DataSettings().DbReadMissFlag = 1;
    return Miss::Reported;
  }
  const Game_DbTypeData& block = db.typeData[type];
  if (data < 0 || data >= static_cast<int64_t>(block.rows.size())) {
    // For the variable database a row past the end is no error: there is no report and the flag is
    // left unchanged.
    if (db.dbKind == kDbKindVariable) return Miss::QuietRow;
    ReportMissingData(db, type, data);
    DataSettings().DbReadMissFlag = 1;
    return Miss::QuietRow;  // answered like the quiet case, after the report
  }
  // The item bound comes from the block's item kinds, not from the definition's item names.
  int32_t count = static_cast<int32_t>(block.itemKinds.size());
  if (item < 0 || item >= count) {
    ReportMissingItem(db, type, data, item);
    DataSettings().DbReadMissFlag = 1;
    return Miss::Reported;
  }
  return Miss::None;
}

// The cell of an existing (type, data, item) when its kind is in [base, base + 999] and the
// row holds it; null otherwise.
template <typename Cells>
auto* CellOf(Cells& cells, int32_t kind, int32_t base) {
  using Ptr = decltype(&cells[0]);
  // base 1000 selects number cells and base 2000 string cells. Kind 1003 with base 1000 is index
  // 3, found only if the row has at least 4 number cells. Kind 2003 with base 1000 falls outside
  // [1000, 1999] and gives null. Ptr keeps the constness of cells, so the reads and the writes
  // share this template.
  if (kind < base || kind > base + 999) return Ptr(nullptr);
  size_t index = static_cast<size_t>(kind - base);
  return index < cells.size() ? &cells[index] : Ptr(nullptr);
}

// The same bounds as CheckRead, without a report or the flag. Each read takes this as its fast
// path, and each write needs it to pass.
bool Exists(const Game_Database& db, int32_t type, int32_t data, int32_t item) {
  if (type < 0 || type >= db.TypeCount()) return false;
  const Game_DbTypeData& block = db.typeData[type];
  return data >= 0 && data < static_cast<int64_t>(block.rows.size()) && item >= 0 &&
         item < static_cast<int64_t>(block.itemKinds.size());
}

}  // namespace

void ReportDbTypeMissing(const Game_Database& db, int32_t type) {
  ReportMissingType(db, type);
}

void ReportDbCellBeyondIds(const Game_Database& db, int32_t type, int32_t data, int32_t item) {
  // The report follows the first id above its limit, in type then data order. When neither is
  // above its limit, the item report is used whatever the item is.
  if (type > kDbMaxIdType) {
    ReportMissingType(db, type);
  } else if (data > kDbMaxIdData) {
    ReportMissingData(db, type, data);
  } else {
    ReportMissingItem(db, type, data, item);
  }
}

int32_t Game_Database::GetNumber(int32_t type, int32_t data, int32_t item) {
  if (Exists(*this, type, data, item)) {  // the common case first, without a report
    const int32_t* cell =
        CellOf(typeData[type].rows[data].numberCells, typeData[type].itemKinds[item], 1000);
    // An existing item whose kind is not a number kind, or whose index is past the row's number
    // cells, reads 0 with no report.
    return cell ? *cell : 0;
  }
  // This runs before CheckRead, so such a database gets its own report and returns before any of
  // CheckRead's checks.
  if (MissingVariableDb(*this)) return 0;
  switch (CheckRead(*this, type, data, item)) {
    case Miss::QuietRow:
      // The initial value comes from the type's definition. For a system or user database this
      // follows the row report.
      return GetInitialValue(type, item);
    default:
      return 0;
  }
}

std::string Game_Database::GetString(int32_t type, int32_t data, int32_t item,
                                     std::string* copyTo) {
  if (Exists(*this, type, data, item)) {
    const std::string* cell =
        CellOf(typeData[type].rows[data].stringCells, typeData[type].itemKinds[item], 2000);
    if (!cell) return kError;
    // copyTo is written only here, on a cell hit; every other path leaves it as it was.
    if (copyTo) *copyTo = *cell;
    return *cell;
  }
  if (MissingVariableDb(*this)) return kError;
  Miss miss = CheckRead(*this, type, data, item);
  // A missing row of the variable database reads as a fresh row: an empty text for a
  // string item.
  if (miss == Miss::QuietRow && dbKind == kDbKindVariable &&
      IsDbStringKind(GetItemKind(type, item)))
    return std::string();
  // Also reached for a missing variable row whose item is a number kind, and for a missing row of
  // the other databases.
  return kError;
}

bool Game_Database::SetNumber(int32_t type, int32_t data, int32_t item, int32_t value) {
  // A variable database without types answers true after its report and writes nothing. A cell
  // that does not exist gives false with no report.
  if (MissingVariableDb(*this)) return true;
  if (!Exists(*this, type, data, item)) return false;
  int32_t* cell =
      CellOf(typeData[type].rows[data].numberCells, typeData[type].itemKinds[item], 1000);
  // False when the item's kind is not a number kind or the row has too few number cells.
  if (!cell) return false;
  *cell = value;
  return true;
}

bool Game_Database::SetString(int32_t type, int32_t data, int32_t item, std::string_view value) {
  if (MissingVariableDb(*this)) return true;
  if (!Exists(*this, type, data, item)) return false;
  std::string* cell =
      CellOf(typeData[type].rows[data].stringCells, typeData[type].itemKinds[item], 2000);
  if (!cell) return false;
  cell->assign(value);
  return true;
}

int32_t* Game_Database::GetNumberPtr(int32_t type, int32_t data, int32_t item) {
  // There is no report and no check for a variable database without types. The pointer stays valid
  // only until the vectors holding the cell are resized.
  if (!Exists(*this, type, data, item)) return nullptr;
  return CellOf(typeData[type].rows[data].numberCells, typeData[type].itemKinds[item], 1000);
}

int32_t Game_Database::GetDataCount(int32_t type) const {
  // -1 marks an unknown type, so it is told apart from a type with no rows; GetItemCount answers
  // the same case with 0.
  if (type < 0 || type >= TypeCount()) return -1;
  return static_cast<int32_t>(typeData[type].rows.size());
}

int32_t Game_Database::GetItemCount(int32_t type) const {
  if (type < 0 || type >= TypeCount()) return 0;
  return static_cast<int32_t>(typeData[type].itemKinds.size());
}

int32_t Game_Database::GetItemKind(int32_t type, int32_t item) const {
  if (type < 0 || type >= TypeCount() || item < 0) return 0;
  const auto& kinds = typeData[type].itemKinds;
  return item < static_cast<int64_t>(kinds.size()) ? kinds[item] : 0;
}

int32_t Game_Database::GetInitialValue(int32_t type, int32_t item) const {
  // Reads the definitions in types, not the cell blocks in typeData. Anything out of range gives
  // 0.
  if (type < 0 || type >= static_cast<int64_t>(types.size()) || item < 0) return 0;
  const auto& initial = types[type].initialValues;
  return item < static_cast<int64_t>(initial.size()) ? initial[item] : 0;
}

std::string Game_Database::GetTypeName(int32_t type) const {
  if (type < 0 || type >= static_cast<int64_t>(types.size())) return LookupMessageUtf8("×NoData");
  return types[type].typeName;
}

std::string Game_Database::GetItemName(int32_t type, int32_t item) const {
  if (type < 0 || type >= static_cast<int64_t>(types.size()) || item < 0 ||
      item >= static_cast<int64_t>(types[type].itemNames.size())) {
    return LookupMessageUtf8("×NoData");
  }
  return types[type].itemNames[item];
}

int32_t Game_DbTypeData::NumberItemCount() const {
  int32_t n = 0;
  // Each bool adds 0 or 1. The two counts are the number of cells each row holds, as the file code
  // reads and writes them.
  for (int32_t kind : itemKinds) n += IsDbNumberKind(kind);
  return n;
}

int32_t Game_DbTypeData::StringItemCount() const {
  int32_t n = 0;
  for (int32_t kind : itemKinds) n += IsDbStringKind(kind);
  return n;
}

Game_Database* DatabaseBySelector(int32_t selector) {
  // Selectors 0, 1 and 2 map to the variable, system and user databases. Any other value gives
  // null, which callers must check.
  switch (selector) {
    case 0:
      return &DataSettings().VariableDatabase;
    case 1:
      return &DataSettings().SystemDatabase;
    case 2:
      return &DataSettings().UserDatabase;
    default:
      return nullptr;
  }
}
