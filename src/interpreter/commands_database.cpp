// Event command 250, the database operation: variables and texts written into cells of the
// variable database, cells, names and counts of any database read into variables, and rows
// of the variable database reset. A cell is addressed by type, data and item, given by
// number or by name, and reached through its variable ID (base + type x 1,000,000 + data x
// 100 + item), so reads and writes take the same paths as every other variable.
#include <cstdint>
#include <string>

#include "catalogue/catalogue.h"
#include "data/database.h"
#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/database_command_names.h"
#include "interpreter/event_location.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/message_format.h"
#include "interpreter/variable_ids.h"
#include "interpreter/variable_math.h"

namespace {

// Stored values of args[2] and args[3] with a meaning of their own.
constexpr int32_t kReset = -2;
constexpr int32_t kNameOf = -3;
constexpr int32_t kCountOf = -1;

// Option word.
enum Source : int32_t { kVariable = 0, kIndirect = 1, kText = 2 };
constexpr int32_t kTypeByName = kDbTypeByName;
constexpr int32_t kDataByName = kDbDataByName;
constexpr int32_t kItemByName = kDbItemByName;
enum Direction : int32_t { kWrite = 0, kRead = 1 };

// System-database types of the sounds: their ten spare rows are not counted.
constexpr int32_t kSpareSoundRows = 10;

using Address = Game_DbCommandAddress;

bool IsNumber(int32_t id) {
  return G().GameVariables.IsNumberSlot(id);
}

std::string Num(int64_t value) {
  return std::to_string(value);
}

void Report(const std::string& line1, const std::string& line2 = FormatEventLocation(),
            const std::string& line3 = std::string()) {
  ReportError(line1, line2, line3);
}

// A cell address must name a cell of the ID scheme. Negative parts are each reported; a part
// beyond the scheme (which would alias another cell's ID) is reported as a missing cell.
bool CellAddressValid(const Game_Database& db, const Address& at) {
  bool valid = true;
  if (at.type < 0) {
    Report(LookupMessageUtf8("DB操作：タイプ番号がマイナスです！"), Num(at.type),
           FormatEventLocation());
    valid = false;
  }
  if (at.data < 0) {
    Report(FormatMessage("DB操作：データ番号がマイナスです！ => データ %d", at.data));
    valid = false;
  }
  if (at.item < 0) {
    Report(LookupMessageUtf8("DB操作：内容番号がマイナスです！"), Num(at.item),
           FormatEventLocation());
    valid = false;
  }
  if (!valid) return false;
  if (at.type > kDbMaxIdType || at.data > kDbMaxIdData || at.item > kDbMaxIdItem) {
    ReportDbCellBeyondIds(db, at.type, at.data, at.item);
    return false;
  }
  return true;
}

int32_t CellId(int32_t base, const Address& at) {
  return base + at.type * 1000000 + at.data * 100 + at.item;
}

int32_t DatabaseBase(int32_t selector) {
  switch (selector) {
    case 0:
      return varid::kVariableDb;
    case 1:
      return varid::kSystemDb;
    default:
      return varid::kUserDb;
  }
}

// target = target operator value, the target's present value read first.
void ApplyNumber(Game_Interpreter& context, int32_t target, int32_t op, int32_t value) {
  int32_t result = 0;
  if (varmath::DatabaseOperator(op, context.ReadNumber(target), value, result)) {
    context.WriteNumber(target, result);
  }
}

// Operator 0 assigns the text, 1 appends it; others do nothing.
void ApplyText(Game_Interpreter& context, int32_t target, int32_t op, const std::string& text) {
  if (op == 0) context.WriteString(target, text);
  if (op == 1) context.WriteString(target, context.ReadString(target) + text);
}

void ResetRows(const Address& at, int32_t dataRead, int32_t itemRead) {
  Game_Globals& g = G();
  if (dataRead == kReset) {
    if (at.type < 0 || static_cast<size_t>(at.type) >= g.VariableDbRowCounts.size()) return;
    Game_Database& db = g.VariableDatabase;
    db.SetDataCount(at.type, g.VariableDbRowCounts[static_cast<size_t>(at.type)]);
    const int32_t rows = db.GetDataCount(at.type);
    for (int32_t r = 0; r < rows; ++r) InitVariableDbData(at.type, r);
  } else if (itemRead == kReset) {
    InitVariableDbData(at.type, at.data);
  }
}

void Write(Game_Interpreter& context, const Game_EventCommand& command, const Address& at) {
  const int32_t option = CommandArg(command, 4);
  const int32_t form = option & 0xF;
  const int32_t op = (option >> 4) & 0xF;
  const int32_t source = CommandArg(command, 5);
  if (!CellAddressValid(G().VariableDatabase, at)) return;
  const int32_t cell = CellId(varid::kVariableDb, at);
  const bool numberCell = IsNumber(cell);
  switch (form) {
    case kVariable:
    case kIndirect: {
      const int32_t from = form == kIndirect ? context.ReadNumber(source) : source;
      const bool numberSource = IsNumber(from);
      if (numberCell && !numberSource) {
        if (form == kVariable) {
          Report(LookupMessageUtf8(
              "DB書込 ERROR1：変数を格納すべき場所に文字列を代入しようとしました"));
        } else {
          Report(FormatMessage("代入先 %d", cell),
                 LookupMessageUtf8(
                     "DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました"),
                 FormatEventLocation());
        }
        return;
      }
      if (!numberCell && numberSource) {
        if (form == kVariable) {
          Report(Num(from),
                 LookupMessageUtf8(
                     "DB書込 ERROR2：文字列を格納すべき場所に変数を代入しようとしました"),
                 FormatEventLocation());
        } else {
          Report(LookupMessageUtf8(
              "DB書込 ERROR4：文字列を格納すべき場所に変数を代入しようとしました"));
        }
        return;
      }
      if (numberCell) {
        ApplyNumber(context, cell, op, context.ReadNumber(from));
      } else {
        ApplyText(context, cell, op, context.ReadString(from));
      }
      return;
    }
    case kText:
      if (numberCell) {
        Report(
            LookupMessageUtf8("DB書込 ERROR5：変数を格納すべき場所に文字列を代入しようとしました"));
        return;
      }
      ApplyText(context, cell, op, ExpandCommandText(context, CommandString(command, 0)));
      return;
    default:
      return;
  }
}

// "\d[n]" in an item name becomes n + offset; a "\d[" without its "]" loses "\d".
std::string ExpandItemMarkers(const std::string& name, int32_t offset) {
  std::string out;
  size_t i = 0;
  while (i < name.size()) {
    if (name.compare(i, 3, "\\d[") != 0) {
      out += name[i++];
      continue;
    }
    const size_t close = name.find(']', i + 3);
    if (close == std::string::npos) {
      i += 2;
      continue;
    }
    const int64_t n = varmath::ParseLeadingInt(std::string_view(name).substr(i + 3, close - i - 3));
    out += std::to_string(n + offset);
    i = close + 1;
  }
  return out;
}

void ReportMissingTypeCount(int32_t selector, int32_t type) {
  const char* label = selector == 0   ? "可変DB タイプ%d"
                      : selector == 1 ? "ｼｽﾃﾑDB タイプ%d"
                                      : "ユーザDB タイプ%d";
  Report(FormatMessage(label, type) +
         LookupMessageUtf8("DB読込 ERROR：読み込もうとしたタイプ番号が存在しません "));
}

void Read(Game_Interpreter& context, const Game_EventCommand& command, const Address& at) {
  const int32_t option = CommandArg(command, 4);
  const int32_t form = option & 0xF;
  const int32_t op = (option >> 4) & 0xF;
  const int32_t selector = (option >> 8) & 0xF;
  Game_Database* db = DatabaseBySelector(selector);
  if (!db) return;
  const int32_t target =
      form == kIndirect ? context.ReadNumber(CommandArg(command, 5)) : CommandArg(command, 5);
  const int32_t storedData = CommandArg(command, 2);
  const int32_t storedItem = CommandArg(command, 3);

  // A name read into the target: it must hold a text.
  const auto readName = [&](const char* refusal, const std::string& name) {
    if (IsNumber(target)) {
      Report(FormatMessage(refusal, target));
      return;
    }
    ApplyText(context, target, op, ExpandCommandText(context, name));
  };
  // A number read into the target (a number found by name, or a count): it must hold one.
  const auto readNumber = [&](int32_t value) {
    if (!IsNumber(target)) {
      Report(
          LookupMessageUtf8("DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました"));
      return;
    }
    ApplyNumber(context, target, op, value);
  };

  if (storedData == kNameOf && storedItem == kNameOf) {
    if (option & kTypeByName) return readNumber(at.type);
    return readName(
        "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (タイプ名を%dに)",
        db->GetTypeName(at.type));
  }
  if (storedItem == kNameOf) {
    if (option & kDataByName) return readNumber(at.data);
    return readName(
        "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (データ名を%dに)",
        db->GetDataName(at.type, at.data));
  }
  if (storedData == kNameOf) {
    if (option & kItemByName) return readNumber(at.item);
    return readName(
        "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (項目名を%dに)",
        ExpandItemMarkers(db->GetItemName(at.type, at.item), at.item));
  }
  if (storedData == kCountOf || storedItem == kCountOf) {
    // The type is tested first: an item count needs a type that exists.
    if (at.type < 0 || at.type >= db->TypeCount()) return ReportMissingTypeCount(selector, at.type);
    int32_t count = 0;
    if (storedItem == kCountOf) {
      count = db->GetItemCount(at.type);
    } else {
      count = db->GetDataCount(at.type);
      if (db == &G().SystemDatabase && at.type >= 1 && at.type <= 3) count -= kSpareSoundRows;
    }
    return readNumber(count);
  }

  if (!CellAddressValid(*db, at)) return;
  const int32_t cell = CellId(DatabaseBase(selector), at);
  if (IsNumber(cell)) {
    if (!IsNumber(target)) {
      Report(FormatMessage("代入先 %d 代入元 %d", target, cell),
             LookupMessageUtf8("DB読込 ERROR6：文字列を格納すべき場所に変数を代入しようとしました"),
             FormatEventLocation());
      return;
    }
    ApplyNumber(context, target, op, context.ReadNumber(cell));
    return;
  }
  if (IsNumber(target)) {
    Report(FormatMessage(
        "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (%dを%dに)", cell,
        target));
    return;
  }
  ApplyText(context, target, op, ExpandCommandText(context, context.ReadString(cell)));
}

}  // namespace

bool Game_Interpreter::CmdDatabaseOperation() {
  const Game_EventCommand& command = *currentCommand();
  const int32_t option = CommandArg(command, 4);
  const int32_t selector = (option >> 8) & 0xF;
  const int32_t direction = (option >> 12) & 0xF;
  Address at{ReadNumber(CommandArg(command, 1)), ReadNumber(CommandArg(command, 2)),
             ReadNumber(CommandArg(command, 3))};
  if (!LookUpDbCommandNames(command, option, selector, at)) return true;
  if (direction == kWrite) {
    if (CommandArg(command, 2) == kReset || CommandArg(command, 3) == kReset) {
      ResetRows(at, ReadNumber(CommandArg(command, 2)), ReadNumber(CommandArg(command, 3)));
      return true;
    }
    Write(*this, command, at);
  } else if (direction == kRead) {
    Read(*this, command, at);
  }
  return true;
}
