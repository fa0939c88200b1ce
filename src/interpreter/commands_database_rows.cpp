// Event commands on whole rows of a database type: CSV export and import (251) of any
// database, and rows inserted, removed or copied (252) in the variable database.
#include <algorithm>
#include <cstdint>
#include <string>

#include "catalogue/catalogue.h"
#include "data/database.h"
#include "data/database_csv.h"
#include "data/file_utils.h"
#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/database_command_names.h"
#include "interpreter/event_location.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/message_format.h"
#include "interpreter/text_escapes.h"

namespace {

enum CsvDirection : int32_t { kImport = 0, kExport = 1 };
enum RowOperation : int32_t { kInsert = 0, kRemove = 1, kCopy = 2 };

void Report(const std::string& line1, const std::string& line2 = FormatEventLocation(),
            const std::string& line3 = std::string()) {
  ReportError(line1, line2, line3);
}

// Reports a negative type and a negative data number; true when either was.
bool ReportNegativeTypeOrData(int32_t type, int32_t data) {
  if (type < 0) Report(LookupMessageUtf8("DB操作：タイプ番号がマイナスです！"));
  if (data < 0) Report(FormatMessage("DB操作：データ番号がマイナスです！ => データ %d", data));
  return type < 0 || data < 0;
}

// The command's rows type, data and data + n kept within the ten thousand rows a type holds.
int32_t Fit(int64_t value) {
  return SaturateToInt32(value);
}

}  // namespace

bool Game_Interpreter::CmdDatabaseCsv() {
  const Game_EventCommand& command = *currentCommand();
  const int32_t option = CommandArg(command, 4);
  const int32_t selector = (option >> 8) & 0xF;
  const int32_t direction = (option >> 12) & 0xF;
  Game_DbCommandAddress at{ReadNumber(CommandArg(command, 1)), ReadNumber(CommandArg(command, 2)),
                           0};
  Game_Database* db = DatabaseBySelector(selector);
  if (!db) {
    Report(LookupMessageUtf8("DB操作：CSV読み書き　データベース指定がおかしいです"));
    return true;
  }
  if (!LookUpDbCommandNames(command, option & (kDbTypeByName | kDbDataByName), selector, at)) {
    return true;
  }
  // A negative first row would have every row before 0 read and reported: the command ends.
  if (ReportNegativeTypeOrData(at.type, at.data)) return true;
  const int32_t count = ReadNumber(CommandArg(command, 5));
  if (count <= 0) return true;
  // Without the type there is no item layout to write or read.
  if (at.type >= db->TypeCount()) {
    ReportDbTypeMissing(*db, at.type);
    return true;
  }

  const std::string file = RestoreTextEscapes(ExpandCommandText(*this, CommandString(command, 0)));
  if (!IsSafeDataPath(file)) {
    Report(LookupMessageUtf8(
               "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"),
           file, FormatEventLocation());
    return true;
  }

  const int64_t rows = db->GetDataCount(at.type);
  if (direction == kExport) {
    const int64_t available = rows - at.data;
    ExportDbCsv(*db, file, at.type, at.data, Fit(std::min<int64_t>(count, available)));
  } else if (direction == kImport) {
    if (int64_t{at.data} + count >= rows) {
      // Counting first: the type grows to hold every row the file brings (at most `count`).
      const int32_t n = db->ImportCsv(file, at.type, at.data, count, false);
      if (int64_t{at.data} + n >= rows) db->SetDataCount(at.type, Fit(int64_t{at.data} + n));
    }
    db->ImportCsv(file, at.type, at.data, count, true);
  }
  return true;
}

bool Game_Interpreter::CmdDatabaseInsertRemove() {
  const Game_EventCommand& command = *currentCommand();
  Game_Globals& g = G();
  const int32_t option = CommandArg(command, 4);
  const int32_t selector = (option >> 8) & 0xF;
  const int32_t operation = (option >> 12) & 0xF;
  Game_DbCommandAddress at{ReadNumber(CommandArg(command, 1)), ReadNumber(CommandArg(command, 2)),
                           0};
  if (selector != 0) {
    Report(
        LookupMessageUtf8("DB操作：データの挿入/抜き取り　CDB以外のデータベース操作はできません"));
    return true;
  }
  if (!LookUpDbCommandNames(command, option & (kDbTypeByName | kDbDataByName), 0, at)) {
    return true;
  }
  const int32_t type = at.type;
  const int32_t data = at.data;
  ReportNegativeTypeOrData(type, data);
  const int32_t n = ReadNumber(CommandArg(command, 5));
  Game_Database& db = g.VariableDatabase;
  const int64_t rows = db.GetDataCount(type);

  switch (operation) {
    case kInsert: {
      if (n <= 0) return true;
      // Cut to fit, counting the rows an insert past the end adds first.
      const int64_t room = kDbMaxRows - std::max<int64_t>(rows, data);
      const int32_t count = Fit(std::min<int64_t>(n, room));
      if (count <= 0) return true;
      if (InsertVariableDbData(type, data, count)) ShiftDataNameIndexes(0, type, data, count);
      return true;
    }
    case kRemove: {
      if (n <= 0) return true;
      const int64_t count = std::min<int64_t>(n, rows - data);
      if (type < 0 || data < 0 || count < 0 || rows < 0 || rows <= data) return true;
      auto& list = db.typeData[static_cast<size_t>(type)].rows;
      list.erase(list.begin() + data, list.begin() + data + count);
      ShiftDataNameIndexes(0, type, data, Fit(-count));
      return true;
    }
    case kCopy: {
      const int32_t source = std::max(n, 0);
      if (type < 0 || data < 0 || data > kDbMaxIdData || source >= rows) {
        Report(LookupMessageUtf8("「このイベント」のID番号のイベントが見つかりません。"));
        return true;
      }
      if (rows <= data) db.SetDataCount(type, data + 1);
      auto& list = db.typeData[static_cast<size_t>(type)].rows;
      list[static_cast<size_t>(data)] = list[static_cast<size_t>(source)];
      return true;
    }
    default:
      return true;
  }
}
