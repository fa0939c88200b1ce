// The forms of the most frequent commands that the dispatcher runs inside its loop, without a
// handler call, whenever their arguments take the plain shape: numbers read without any
// side effect (literals and the variables of the sets), no report possible, no change to the
// list being run. Each does exactly what its command's handler does (the handlers call them
// too); a form that meets anything else declines, having changed nothing, and the handler
// runs instead. The command's plan must be current (command_plan.h). Inline: they are the
// inner loop of every event script.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "data/event_command.h"
#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/interpreter.h"
#include "interpreter/value_watch.h"
#include "interpreter/variable_ids.h"
#include "interpreter/variable_math.h"

namespace command_forms {

// The state a branch marker leaves once its case has been entered.
inline constexpr int32_t kCaseEntered = -100;

// Flag bits of the variable operation (argument 4).
enum : int32_t {
  kNarrowResult = 0x1,
  kRealMode = 0x2,
  kLiteral1 = 0x4,
  kLiteral2 = 0x8,
  kIndirectTarget = 0x10,
  kIndirect1 = 0x20,
  kIndirect2 = 0x40,
  kRange = 0x10000,
  kAddSum = 0x100,  // assignment kind 1 (+=) in bits 8..11
};

// The shape most variable operations take: operator 0 (the sum), assignment kind 0 or 1, no
// narrowing and none of the general flags, into an ID of the variable sets. The dispatcher
// runs it as its own step (kStepSumForm, or kStepSetConstant / kStepAddConstant when both
// operands are constants), worked out once when the list is prepared.
inline bool IsSumShape(const Game_EventCommand& command) {
  constexpr int32_t kOtherFlags = kNarrowResult | kRealMode | kIndirectTarget | kIndirect1 |
                                  kIndirect2 | kRange | 0xF000 | 0x0E00;
  if (command.Code() != 121 || command.args.size() < 5) return false;
  const uint32_t target = static_cast<uint32_t>(command.args[1]) - uint32_t{varid::kVariableSets};
  return (command.args[4] & kOtherFlags) == 0 &&
         target < uint32_t{varid::kVariableSetsEnd - varid::kVariableSets};
}

inline void PopLoop(Game_Interpreter& context) {
  if (!context.loopIndents.empty()) context.loopIndents.pop_back();
  if (!context.loopCounters.empty()) context.loopCounters.pop_back();
}

// The branch on numbers with the given reader of operands (id, value&) -> false to decline;
// false, with nothing stored, when the reader declines an operand.
template <typename ReadOperand>
bool BranchOnNumbers(Game_Interpreter& context, const Game_EventCommand& command,
                     ReadOperand read) {
  const int32_t count = CommandArg(command, 1) & 0x0F;
  int32_t result = 0;
  for (int32_t k = 0; k < count; ++k) {
    const size_t base = 2 + 3 * static_cast<size_t>(k);
    const int32_t flags = CommandArg(command, base + 2);
    const int32_t rightArg = CommandArg(command, base + 1);
    int32_t left = 0;
    int32_t right = rightArg;
    if (!read(CommandArg(command, base), left)) return false;
    if (!(flags & 0x10) && !read(rightArg, right)) return false;
    if (varmath::CompareNumbers(flags & 0x0F, left, right)) {
      result = k + 1;
      break;
    }
  }
  context.branchStates[command.indent] = result;
  return true;
}

}  // namespace command_forms

// The variables the forms read and write, with the normal variables (set 0, the usual
// target) at hand: the dispatcher takes them once per run of forms, since no form changes
// the sizes of the sets; every other ID goes through the store as before.
struct FormCells {
  explicit FormCells(Game_Variables& store) : vars(store) {
    if (!store.variableSets.empty()) {
      std::vector<int32_t>& set = store.variableSets.front();
      normals = set.data();
      // Past a set's size in IDs, an ID names the next set.
      normalCount = static_cast<uint32_t>(std::min<size_t>(set.size(), varid::kSetSize));
    }
  }
  // What Game_Variables::SetSlot gives.
  [[gnu::always_inline]] int32_t* Slot(int32_t id) const {
    const uint32_t offset = static_cast<uint32_t>(id) - uint32_t{varid::kVariableSets};
    return offset < normalCount ? normals + offset : vars.SetSlot(id);
  }
  // What Game_Variables::ReadPlain gives.
  [[gnu::always_inline]] bool Read(int32_t id, int32_t& value) const {
    const uint32_t offset = static_cast<uint32_t>(id) - uint32_t{varid::kVariableSets};
    if (offset < normalCount) {
      value = normals[offset];
      return true;
    }
    return vars.ReadPlain(id, value);
  }

  Game_Variables& vars;
  int32_t* normals = nullptr;
  uint32_t normalCount = 0;
};

// The two operands of a 121 (arguments 2 and 3), each a literal or a variable that reads
// plainly; false when one does not.
[[gnu::always_inline]] inline bool ReadPlainOperands(const FormCells& cells, const int32_t* args,
                                                     int32_t& a, int32_t& b) {
  using namespace command_forms;
  const int32_t flags = args[4];
  a = args[2];
  b = args[3];
  return ((flags & kLiteral1) || cells.Read(args[2], a)) &&
         ((flags & kLiteral2) || cells.Read(args[3], b));
}

// 121, the variable operation, storing a whole number into an existing variable of a set
// with no watch on it; operators 0..5 and assignment kinds 0..7 (the others draw a random
// number or use the trigonometry of the general form). The dispatcher, which runs many of
// them between handlers, tests the watch once (no form can change it) and calls the
// unwatched form with the live globals.
[[gnu::always_inline]] inline bool UnwatchedNumberForm(Game_Globals& g, const FormCells& cells,
                                                       const Game_EventCommand& command) {
  using namespace command_forms;
  constexpr int32_t kGeneral = kRealMode | kIndirectTarget | kIndirect1 | kIndirect2 | kRange;
  if (command.args.size() < 5) return false;
  const int32_t* args = command.args.data();
  const int32_t flags = args[4];
  const int32_t kind = (flags >> 8) & 0xF;
  const int32_t op = (flags >> 12) & 0xF;
  if ((flags & kGeneral) || kind > 7 || op > 5) return false;
  int32_t* slot = cells.Slot(args[1]);
  int32_t a = 0;
  int32_t b = 0;
  if (!slot || !ReadPlainOperands(cells, args, a, b)) return false;
  g.GameMap.refreshRequested = 1;
  const int32_t v = varmath::IntegerOperator(op, a, b, 0);
  int32_t value = 0;
  varmath::IntegerAssign(kind, *slot, v, a, b, value);
  if (flags & kNarrowResult) {
    value = std::clamp(value, -varmath::kNarrowLimit, varmath::kNarrowLimit);
  }
  *slot = value;
  return true;
}

[[gnu::always_inline]] inline bool PlainNumberForm(const Game_EventCommand& command) {
  if (WatchingWrites()) return false;
  Game_Globals& g = G();
  return UnwatchedNumberForm(g, FormCells(g.GameVariables), command);
}

// 121 of the sum shape (IsSumShape): the sum of two plain operands assigned to or added to
// an existing variable of a set with no watch on it; what UnwatchedNumberForm does for that
// shape, without decoding the flags again.
[[gnu::always_inline]] inline bool UnwatchedSumForm(Game_Globals& g, const FormCells& cells,
                                                    const Game_EventCommand& command) {
  using namespace command_forms;
  const int32_t* args = command.args.data();
  const int32_t flags = args[4];
  int32_t* slot = cells.Slot(args[1]);
  int32_t a = 0;
  int32_t b = 0;
  if (!slot || !ReadPlainOperands(cells, args, a, b)) return false;
  g.GameMap.refreshRequested = 1;
  const int32_t sum = varmath::Clamp(int64_t{a} + b);
  *slot = (flags & kAddSum) ? varmath::Clamp(int64_t{*slot} + sum) : sum;
  return true;
}

// 121 of the sum shape with both operands constant, into a normal variable
// (kStepSetConstant, kStepAddConstant): the plan keeps the operands' sum. What
// UnwatchedSumForm does for that shape; false, with nothing stored, when the variable does
// not exist.
[[gnu::always_inline]] inline bool ConstantSumForm(Game_Globals& g, const FormCells& cells,
                                                   const Game_EventCommand& command, bool add) {
  const uint32_t offset = static_cast<uint32_t>(command.args[1]) - uint32_t{varid::kVariableSets};
  if (offset >= cells.normalCount) [[unlikely]] {
    return false;
  }
  int32_t& cell = cells.normals[offset];
  const int32_t constant = command.plan.passEnd;
  g.GameMap.refreshRequested = 1;
  cell = add ? varmath::Clamp(int64_t{cell} + constant) : constant;
  return true;
}

// 111, the branch on numbers, when every operand it reads is plain. One condition, the
// usual shape, is worked out here; more go through the general loop.
[[gnu::always_inline]] inline bool PlainBranchForm(Game_Interpreter& context,
                                                   const FormCells& cells,
                                                   const Game_EventCommand& command) {
  if (command.args.size() >= 5 && (command.args[1] & 0x0F) == 1) [[likely]] {
    const int32_t* args = command.args.data();
    const int32_t flags = args[4];
    int32_t left = 0;
    int32_t right = args[3];
    if (!cells.Read(args[2], left)) return false;
    if (!(flags & 0x10) && !cells.Read(args[3], right)) return false;
    context.branchStates[command.indent] =
        varmath::CompareNumbers(flags & 0x0F, left, right) ? 1 : 0;
    return true;
  }
  return command_forms::BranchOnNumbers(
      context, command, [&cells](int32_t id, int32_t& value) { return cells.Read(id, value); });
}

// 401 and 420 without jump links, 402 and 421: enter the case when the branch state of the
// indent names it, else go on to the last command before the next one of this indent. Takes
// the command's index and returns the index to go on from.
inline int32_t CaseForm(Game_Interpreter& context, const Game_EventCommand& command, int32_t at) {
  int32_t& state = context.branchStates[command.indent];
  if (state == CommandArg(command, 1)) {
    state = command_forms::kCaseEntered;
    return at;
  }
  return command.plan.next - 1;
}

// 499: the branch of this indent is done.
inline void BranchEndForm(Game_Interpreter& context, const Game_EventCommand& command) {
  context.branchStates[command.indent] = command_forms::kCaseEntered;
}

// 498: back to the loop start (the nearest earlier command of the loop end's own indent)
// while passes are left, else out of the loop. Takes the command's index and returns the
// index to go on from.
inline int32_t LoopEndForm(Game_Interpreter& context, const Game_EventCommand& command,
                           int32_t at) {
  std::vector<int32_t>& counters = context.loopCounters;
  if (counters.empty()) return at;
  if (counters.back() <= 0) {
    command_forms::PopLoop(context);
    return at;
  }
  --counters.back();
  if (command.plan.back >= 0) return command.plan.back;
  command_forms::PopLoop(context);
  return at;
}
