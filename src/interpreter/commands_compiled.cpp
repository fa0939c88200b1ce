// The compiled number commands of common events: branches on numbers, the variable operation
// and the database cell reads and writes, running on the slots the compilation found
// (common_event_compile.h), whenever the dispatcher's own forms (compiled_forms.h) decline.
// Every slot is resolved again at each use; whenever one no longer resolves (a store reset,
// a database row removed), the command runs its plain form, which grows and reports exactly
// as it always does. The arithmetic is 32-bit and wraps (unsigned, so no value traps or
// overflows); the plain form clamps instead.
#include <cstdint>

#include "data/database.h"
#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/command_forms.h"
#include "interpreter/compiled_forms.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/value_watch.h"
#include "interpreter/variable_math.h"

namespace {

// The value behind a slot: a literal argument of the command, or a live number slot.
bool SlotValue(Game_Variables& vars, const Game_EventCommand& command, size_t index,
               int32_t& value) {
  if (index >= command.resolvedSlots.size()) return false;
  const Game_VariableSlot& slot = command.resolvedSlots[index];
  if (slot.kind == Game_VariableSlot::Kind::Literal) {
    value = CommandArg(command, static_cast<size_t>(slot.a));
    return true;
  }
  const int32_t* cell = vars.ResolveSlot(slot);
  if (!cell) return false;
  value = *cell;
  return true;
}

int32_t* SlotCell(Game_Variables& vars, const Game_EventCommand& command, size_t index) {
  if (index >= command.resolvedSlots.size()) return nullptr;
  return vars.ResolveSlot(command.resolvedSlots[index]);
}

// The compiled variable operation; false, having changed nothing, when a slot no longer
// resolves.
bool CompiledNumberForm(Game_Interpreter& context, const Game_EventCommand& command) {
  Game_Globals& g = G();
  Game_Variables& vars = g.GameVariables;
  const int32_t code = command.Code();
  int32_t mode = 0;
  int32_t kind = 0;
  int32_t op = 0;
  if (code == 121) {
    mode = CommandLink(command, 0);
    kind = CommandLink(command, 1);
    op = CommandLink(command, 2);
    if (mode != 1 && mode != 2) return false;
  } else {
    mode = 1;
    if (!compiled_forms::CalcOpcode(code, kind, op)) return true;
  }
  int32_t* target = SlotCell(vars, command, 0);
  int32_t a = 0;
  int32_t b = 0;
  if (!target || !SlotValue(vars, command, 1, a) || !SlotValue(vars, command, 2, b)) {
    return false;
  }
  g.GameMap.refreshRequested = 1;
  int32_t v = a;
  if (mode == 2) {
    b = 0;
  } else {
    v = compiled_forms::Operator(op, a, b);
  }
  int32_t value = 0;
  if (!compiled_forms::Assign(kind, *target, v, a, b, value)) return true;
  if (WatchingWrites()) [[unlikely]] {
    context.WriteNumber(CommandArg(command, 1), value);
  } else {
    *target = value;
  }
  return true;
}

// A compiled branch jumps by its links; true when they all lie inside the list.
bool BranchLinksValid(const Game_EventCommand& command, int32_t count, size_t listSize) {
  if (command.jumpLinks.size() < 11 || count < 0 || count > 4) return false;
  if (command.resolvedSlots.size() < 2 * static_cast<size_t>(count)) return false;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t at = command.jumpLinks[6 + static_cast<size_t>(k)];
    if (at < 0 || static_cast<size_t>(at) >= listSize) return false;
  }
  const int32_t otherwise = command.jumpLinks[10];
  return otherwise >= 0 && static_cast<size_t>(otherwise) < listSize;
}

}  // namespace

bool Game_Interpreter::CmdCompiledBranch() {
  const Game_EventCommand& command = *currentCommand();
  const std::vector<Game_EventCommand>* list = commands();
  const int32_t count = CommandLink(command, 1);
  if (!list || !BranchLinksValid(command, count, list->size())) {
    // Links that do not fit the list: the plain branch, which enters its case by state.
    command_forms::BranchOnNumbers(*this, command, [this](int32_t id, int32_t& value) {
      value = ReadNumber(id);
      return true;
    });
    return true;
  }
  Game_Variables& vars = G().GameVariables;
  branchStates[command.indent] = command_forms::kCaseEntered;
  for (int32_t k = 0; k < count; ++k) {
    const size_t slot = 2 * static_cast<size_t>(k);
    const size_t arg = 2 + 3 * static_cast<size_t>(k);
    int32_t left = 0;
    int32_t right = 0;
    // A slot gone since the compilation reads as the plain form reads.
    if (!SlotValue(vars, command, slot, left)) left = ReadNumber(CommandArg(command, arg));
    if (!SlotValue(vars, command, slot + 1, right))
      right = ReadNumber(CommandArg(command, arg + 1));
    if (varmath::CompareNumbers(command.jumpLinks[2 + static_cast<size_t>(k)], left, right)) {
      pc = command.jumpLinks[6 + static_cast<size_t>(k)];
      return true;
    }
  }
  pc = command.jumpLinks[10];
  return true;
}

bool Game_Interpreter::CmdCompiledCalc() {
  const Game_EventCommand& command = *currentCommand();
  if (!CompiledNumberForm(*this, command)) CmdPlainVariableOperation();
  return true;
}

bool Game_Interpreter::CmdCompiledDatabase() {
  const Game_EventCommand& command = *currentCommand();
  Game_Globals& g = G();
  Game_Variables& vars = g.GameVariables;
  const int32_t kind = CommandLink(command, 2);
  const int32_t direction = CommandLink(command, 3);
  const int32_t type = CommandArg(command, 1);
  const int32_t item = CommandArg(command, 3);
  int32_t data = 0;
  // Anything off the plain path (a negative or too large row, a missing row, a watched
  // write) goes to the plain command, which grows, reports or watches.
  if (command.jumpLinks.size() < 5 || command.resolvedSlots.size() < 3 || WatchingWrites() ||
      !SlotValue(vars, command, 1, data) || data < 0 || data > kDbMaxIdData) {
    return CmdDatabaseOperation();
  }
  if (direction == 0) {
    int32_t* cell = g.VariableDatabase.GetNumberPtr(type, data, item);
    int32_t value = 0;
    if (!cell || !SlotValue(vars, command, 2, value)) return CmdDatabaseOperation();
    int32_t result = 0;
    if (varmath::DatabaseOperator(kind, *cell, value, result)) *cell = result;
    return true;
  }
  Game_Database* db = DatabaseBySelector(command.resolvedSlots[0].a);
  int32_t* cell = db ? db->GetNumberPtr(type, data, item) : nullptr;
  int32_t* target = SlotCell(vars, command, 2);
  if (!cell || !target) return CmdDatabaseOperation();
  int32_t result = 0;
  if (varmath::DatabaseOperator(kind, *target, *cell, result)) *target = result;
  return true;
}
