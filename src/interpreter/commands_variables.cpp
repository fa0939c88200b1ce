// Event command 121, the variable operation: a number computed from two operands stored
// into one target or a range of targets, or a text built from the operands when the target
// holds a text.
#include <algorithm>
#include <cstdint>
#include <string>

#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/command_forms.h"
#include "interpreter/event_location.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/message_format.h"
#include "interpreter/value_watch.h"
#include "interpreter/variable_errors.h"
#include "interpreter/variable_ids.h"
#include "interpreter/variable_math.h"

namespace {

using namespace command_forms;

// The target value 1,100,000,000 names a variable-database cell by three further arguments.
constexpr int32_t kDatabaseTarget = varid::kVariableDb;
// Indirect IDs must name a variable, never a literal.
constexpr int32_t kLastLiteral = 999999;

bool IsNumberId(int32_t id) {
  return G().GameVariables.IsNumberSlot(id);
}

// An operand: the literal itself, a number, or a text read as its leading number.
int32_t ReadOperand(Game_Interpreter& context, int32_t id) {
  if (IsNumberId(id)) return context.ReadNumber(id);
  return varmath::ParseLeadingInt(context.ReadString(id));
}

void ReportIndirectOperand(const char* message, int32_t id) {
  ReportError(FormatMessage(message, id), FormatEventLocation(), "");
}

void StringForm(Game_Interpreter& context, const Game_EventCommand& command, int32_t target) {
  const int32_t flags = CommandArg(command, 4);
  const int32_t kind = (flags >> 8) & 0xF;
  const int32_t op = (flags >> 12) & 0xF;
  std::string text = kind == 1 ? context.ReadString(target) : std::string();
  int32_t a = CommandArg(command, 2);
  int32_t b = CommandArg(command, 3);
  if (flags & kIndirect1) a = context.ReadNumber(a);
  if (flags & kIndirect2) b = context.ReadNumber(b);
  std::string pieces;
  if (a != 0) {
    if (IsNumberId(a) || (flags & kLiteral1)) {
      ReportError(LookupMessageUtf8(
                      "エラー：[変数操作] 格納先の内容が文字列なのに数値を格納しようとしました"),
                  LookupMessageUtf8("格納したい場合は、「右辺の左」にだけ、数値を格納して下さい"),
                  FormatEventLocation());
      return;
    }
    std::string first = context.ReadString(a);
    if (first != "<<ERROR>>") pieces += first;
  }
  if (op == 0 && b != 0) {
    std::string second = context.ReadString(b);
    if (second != "<<ERROR>>") pieces += second;
  }
  text += ExpandCommandText(context, pieces);
  context.WriteString(target, text);
}

// Every form: a range of targets, a database cell, indirection, real mode, texts, and every
// variable ID.
[[gnu::noinline]] void GeneralForm(Game_Interpreter& context, const Game_EventCommand& command) {
  const int32_t arg1 = CommandArg(command, 1);
  const int32_t flags = CommandArg(command, 4);
  const int32_t kind = (flags >> 8) & 0xF;
  const int32_t op = (flags >> 12) & 0xF;
  const int32_t extra = (flags & kRange) ? std::max(CommandArg(command, 5), 0) : 0;
  const bool database = arg1 == kDatabaseTarget;
  const int32_t arg2 = CommandArg(command, 2);
  const int32_t arg3 = CommandArg(command, 3);
  const int32_t dbType = CommandArg(command, 5);
  const int32_t dbData = CommandArg(command, 6);
  const int32_t dbItem = CommandArg(command, 7);
  Game_Globals& g = G();

  int64_t count = int64_t{extra} + 1;
  int64_t firstNamed = 0;
  bool cut = false;
  int32_t lastValue = 0;
  for (int64_t i = 0; i < count; ++i) {
    // The target as named, before any indirection; 64 bits so that a large range or cell
    // address cannot wrap into another ID.
    int64_t named = arg1 + i;
    if (database) {
      named = ((int64_t{context.ReadNumber(dbType)} + 1100) * 10000 + context.ReadNumber(dbData)) *
                  100 +
              context.ReadNumber(dbItem);
    }
    if (i == 0) {
      // A range never leaves the block of IDs it starts in (a count from the data could
      // otherwise run for minutes through every ID above); a database cell, which the range
      // repeats, at most as often as its block has IDs.
      firstNamed = named;
      const int64_t room = varid::BlockEnd(named) - named;
      if (count > room) {
        count = room;
        cut = true;
      }
    }
    const bool writable = named >= INT32_MIN && named <= INT32_MAX;
    const int32_t namedId = writable ? static_cast<int32_t>(named) : 0;
    int32_t target = namedId;
    if (writable && (flags & kIndirectTarget)) target = context.ReadNumber(namedId);
    if (writable && !IsNumberId(target)) {
      if (flags & kRange) continue;
      StringForm(context, command, target);
      return;
    }
    int32_t c = writable ? context.ReadNumber(namedId) : 0;
    int32_t a = (flags & kLiteral1) ? arg2 : ReadOperand(context, arg2);
    int32_t b = (flags & kLiteral2) ? arg3 : ReadOperand(context, arg3);
    if (flags & kIndirect1) {
      if (a <= kLastLiteral) {
        ReportIndirectOperand("変数操作エラー：右辺１に999999以下の場所を読み込もうとしました > %d",
                              a);
        return;
      }
      a = ReadOperand(context, a);
    }
    if (flags & kIndirect2) {
      if (b <= kLastLiteral) {
        ReportIndirectOperand("変数操作エラー：右辺２に999999以下の場所を読み込もうとしました > %d",
                              b);
        return;
      }
      b = ReadOperand(context, b);
    }
    if (flags & kIndirectTarget) {
      if (c <= kLastLiteral) {
        ReportIndirectOperand("変数操作エラーD：999999以下の場所に格納しようとしました > %d", c);
        return;
      }
      c = context.ReadNumber(c);
    }
    g.GameMap.refreshRequested = 1;

    int32_t value = 0;
    bool store;
    if (flags & kRealMode) {
      const double r = varmath::RealOperator(op, a, b);
      store = varmath::RealAssign(kind, c, r, a, b, value);
    } else {
      const uint32_t draw = op == 6 ? DrawRandom() : 0;
      const int32_t v = varmath::IntegerOperator(op, a, b, draw);
      store = varmath::IntegerAssign(kind, c, v, a, b, value);
    }
    if (!store) continue;
    if (flags & kNarrowResult) {
      value = std::clamp(value, -varmath::kNarrowLimit, varmath::kNarrowLimit);
    }
    if (!writable) {
      // A cell address beyond every ID: no variable can take the value.
      ReportUnwritableNumber(named > 0 ? INT32_MAX : INT32_MIN, value);
      return;
    }
    context.WriteNumber(target, value);
    lastValue = value;
  }
  if (cut) {
    const int64_t beyond = std::min<int64_t>(firstNamed + count, INT32_MAX);
    ReportUnwritableNumber(static_cast<int32_t>(beyond), lastValue);
  }
}

}  // namespace

bool Game_Interpreter::CmdVariableOperation() {
  if (!currentCommand()->jumpLinks.empty()) return CmdCompiledCalc();
  return CmdPlainVariableOperation();
}

bool Game_Interpreter::CmdPlainVariableOperation() {
  const Game_EventCommand& command = *currentCommand();
  if (!PlainNumberForm(command)) GeneralForm(*this, command);
  return true;
}
