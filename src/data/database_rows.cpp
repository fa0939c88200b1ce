// Row counts and item layouts: growing and cutting types, re-kinding items after a save,
// and the row operations of the variable database.
#include <algorithm>
#include <cstdint>
#include <string>

#include "catalogue/catalogue.h"
#include "data/data_settings.h"
#include "data/database.h"
#include "data/database_report.h"

namespace {

// Gives every row a cell for each of its number and string items, and at least a cell for
// every kind the items name (kinds can point past the counts after a re-layout).
void FitRows(Game_DbTypeData& block, size_t fromRow, bool onlyGrow) {
  size_t numbers = 0, strings = 0;
  for (int32_t kind : block.itemKinds) {
    if (IsDbNumberKind(kind)) ++numbers;
    if (IsDbStringKind(kind)) ++strings;
  }
  for (size_t r = fromRow; r < block.rows.size(); ++r) {
    Game_DbData& row = block.rows[r];
    if (!onlyGrow || row.numberCells.size() < numbers) row.numberCells.resize(numbers);
    if (!onlyGrow || row.stringCells.size() < strings) row.stringCells.resize(strings);
  }
}

void SetInitialNumbers(Game_Database& db, int32_t type, int32_t row) {
  const auto& kinds = db.typeData[type].itemKinds;
  for (int32_t i = 0; i < static_cast<int32_t>(kinds.size()); ++i) {
    if (IsDbNumberKind(kinds[i])) db.SetNumber(type, row, i, db.GetInitialValue(type, i));
  }
}

}  // namespace

void Game_Database::SetDataCount(int32_t type, int32_t count) {
  if (type < 0 || type >= TypeCount()) {
    ReportDbError(
        FormatDbMessage(LookupMessageUtf8(
                            "このDBにタイプ%dは存在しません、対象DBを間違えていないかご確認下さい"),
                        {std::to_string(type)}),
        DbLocationText(), std::string());
    return;
  }
  if (count < 0) return;
  Game_DbTypeData& block = typeData[type];
  const size_t oldCount = block.rows.size();
  // The ID scheme reaches rows 0..9,999: never grow a type past that from a number that an
  // event (or a damaged file) supplies. Rows a file brought are kept.
  if (static_cast<size_t>(count) > oldCount && count > kDbMaxRows)
    count = static_cast<int32_t>(std::max<size_t>(oldCount, kDbMaxRows));
  Game_DbType* def = type < static_cast<int64_t>(types.size()) ? &types[type] : nullptr;
  if (static_cast<size_t>(count) > oldCount) {
    block.rows.resize(count);
    if (def) def->dataNames.resize(def->dataNames.size() + (count - oldCount));
  } else {
    block.rows.resize(count);
    if (def) def->dataNames.resize(count);
  }
  FitRows(block, 0, false);
  for (size_t r = oldCount; r < block.rows.size(); ++r)
    SetInitialNumbers(*this, type, static_cast<int32_t>(r));
}

void Game_Database::SetItemLayout(int32_t type, std::span<const uint8_t> classes,
                                  std::span<const int32_t> initial) {
  if (type < 0 || type >= TypeCount()) return;
  Game_DbTypeData& block = typeData[type];
  const size_t count = std::min<size_t>(classes.size(), kDbMaxItems);
  const size_t oldCount = block.itemKinds.size();
  block.itemKinds.resize(count);
  if (type < static_cast<int64_t>(types.size())) {
    Game_DbType& def = types[type];
    def.itemNames.resize(count);
    def.selectionTexts.resize(count);
    def.selectionValues.resize(count);
    def.itemTexts.resize(count);
    def.initialValues.resize(count);
  }
  int32_t numbers = 0, strings = 0;
  for (size_t i = 0; i < count; ++i) {
    if (classes[i] == 1) block.itemKinds[i] = 1000 + numbers++;
    if (classes[i] == 2) block.itemKinds[i] = 2000 + strings++;
  }
  for (Game_DbData& row : block.rows) {
    for (size_t i = oldCount; i < count; ++i) {
      if (classes[i] == 1) row.numberCells.push_back(i < initial.size() ? initial[i] : 0);
      if (classes[i] == 2) row.stringCells.emplace_back();
    }
  }
  // A class change of an old item does not move its cells; make sure every kind still
  // names a cell the row holds.
  FitRows(block, 0, true);
}

void InitVariableDbData(int32_t type, int32_t data) {
  Game_Database& db = DataSettings().VariableDatabase;
  if (type >= db.TypeCount()) {
    ReportDbError(
        FormatDbMessage(LookupMessageUtf8("DB初期化:初期化しようとしたタイプ番号%dがありません"),
                        {std::to_string(type)}),
        DbLocationText(), std::string());
  }
  if (type < 0 || type >= db.TypeCount() || data < 0 || data >= db.GetDataCount(type)) {
    if (data < 0) {
      ReportDbError(FormatDbMessage(LookupMessageUtf8(
                                        "DB初期化:初期化しようとしたデータ番号 %d はマイナスです"),
                                    {std::to_string(data)}),
                    DbLocationText(), std::string());
    }
    return;
  }
  Game_DbData& row = db.typeData[type].rows[data];
  std::fill(row.numberCells.begin(), row.numberCells.end(), 0);
  for (std::string& s : row.stringCells) s.clear();
  const auto& kinds = db.typeData[type].itemKinds;
  const size_t cells = row.numberCells.size() + row.stringCells.size();
  const auto* initial =
      type < static_cast<int64_t>(db.types.size()) ? &db.types[type].initialValues : nullptr;
  for (size_t i = 0; i < cells && i < kinds.size(); ++i) {
    if (IsDbNumberKind(kinds[i]) && initial && i < initial->size())
      db.SetNumber(type, data, static_cast<int32_t>(i), (*initial)[i]);
  }
}

bool InsertVariableDbData(int32_t type, int32_t position, int32_t count) {
  Game_Database& db = DataSettings().VariableDatabase;
  if (type < 0 || position < 0 || count < 0 || type >= db.TypeCount()) return false;
  const int64_t rows = db.GetDataCount(type);
  // At most 10,000 rows, counting the rows that an insert past the end adds first.
  if (std::max<int64_t>(rows, position) + int64_t{count} > kDbMaxRows) return false;
  if (position >= rows) db.SetDataCount(type, position);
  Game_DbTypeData& block = db.typeData[type];
  block.rows.insert(block.rows.begin() + position, static_cast<size_t>(count), Game_DbData());
  const int32_t numbers = block.NumberItemCount(), strings = block.StringItemCount();
  for (int32_t r = position; r < position + count; ++r) {
    block.rows[r].numberCells.assign(numbers, 0);
    block.rows[r].stringCells.assign(strings, std::string());
    SetInitialNumbers(db, type, r);
  }
  return true;
}
