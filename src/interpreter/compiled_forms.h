// The compiled opcodes of common events (common_event_compile.h) that the dispatcher runs
// inside its loop, as it does the plain forms of command_forms.h: jumps by link, the
// three-operand arithmetic and single-condition branches on slots of the variable sets and
// common-event self slots, and case markers with links. A form that meets anything else (a
// database slot, a slot gone since the compilation, a link outside the list, a watched
// write) declines, having changed nothing, and the command's handler runs instead. The
// arithmetic wraps in unsigned 32 bits; the handlers share it from here.
#pragma once

#include <cstdint>
#include <vector>

#include "data/event_command.h"
#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/command_forms.h"
#include "interpreter/command_plan.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/value_watch.h"
#include "interpreter/variable_math.h"

namespace compiled_forms {

inline uint32_t U(int32_t v) {
  return static_cast<uint32_t>(v);
}
inline int32_t S(uint32_t v) {
  return static_cast<int32_t>(v);
}

// Wrapping quotient and remainder: INT_MIN / -1 is INT_MIN and its remainder 0.
inline int32_t WrapDivide(int32_t a, int32_t b) {
  return b == -1 ? S(0u - U(a)) : a / b;
}
inline int32_t WrapRemainder(int32_t a, int32_t b) {
  return b == -1 ? 0 : a % b;
}

// The operator between the operands; ÷ by 0 gives the first operand, modulo by 0 gives 0
// (the divisor then counts as 1 for the angle kind, as in the plain form). Operators past 6
// give 0.
inline int32_t Operator(int32_t op, int32_t a, int32_t& b) {
  switch (op) {
    case 0:
      return S(U(a) + U(b));
    case 1:
      return S(U(a) - U(b));
    case 2:
      return S(U(a) * U(b));
    case 3:
      if (b == 0) {
        b = 1;
        return a;
      }
      return WrapDivide(a, b);
    case 4:
      if (b == 0) {
        b = 1;
        return 0;
      }
      return WrapRemainder(a, b);
    case 5:
      return a & b;
    case 6:
      return varmath::RandomBetween(a, b, DrawRandom());
    default:
      return 0;
  }
}

// The assignment kind applied to the target's value `c`; false when nothing is stored
// (÷= by 0, kinds 12 to 15).
inline bool Assign(int32_t kind, int32_t c, int32_t v, int32_t a, int32_t b, int32_t& out) {
  switch (kind) {
    case 0:
      out = v;
      return true;
    case 1:
      out = S(U(c) + U(v));
      return true;
    case 2:
      out = S(U(c) - U(v));
      return true;
    case 3:
      out = S(U(c) * U(v));
      return true;
    case 4:
      if (v == 0) return false;
      out = WrapDivide(c, v);
      return true;
    case 5:
      out = v == 0 ? 0 : WrapRemainder(c, v);
      return true;
    case 6:
      out = c > v ? c : v;
      return true;
    case 7:
      out = c < v ? c : v;
      return true;
    case 8:
      out = v < 0 ? S(0u - U(v)) : v;
      return true;
    case 9:
      out = varmath::AngleTenths(a, b);
      return true;
    case 10:
      out = varmath::SineThousandths(v);
      return true;
    case 11:
      out = varmath::CosineThousandths(v);
      return true;
    default:
      return false;
  }
}

// The kind and operator of an arithmetic opcode (210000 + 10 x kind + operator); false for
// the codes that do nothing.
inline bool CalcOpcode(int32_t code, int32_t& kind, int32_t& op) {
  kind = (code - 210000) / 10;
  op = (code - 210000) % 10;
  return (kind < 4 && op < 3) || (kind == 4 && op < 2);
}

// The storage of a slot of a variable set or of a common event's self slots; null for every
// other kind and for a slot that no longer exists.
[[gnu::always_inline]] inline int32_t* StoreCell(Game_Variables& vars,
                                                 const Game_VariableSlot& slot) {
  std::vector<std::vector<int32_t>>* table;
  if (slot.kind == Game_VariableSlot::Kind::Set) {
    table = &vars.variableSets;
  } else if (slot.kind == Game_VariableSlot::Kind::CommonSelf) {
    table = &vars.commonSelfNumbers;
  } else {
    return nullptr;
  }
  const size_t row = static_cast<uint32_t>(slot.a);
  if (row >= table->size()) return nullptr;
  std::vector<int32_t>& cells = (*table)[row];
  const size_t at = static_cast<uint32_t>(slot.b);
  return at < cells.size() ? cells.data() + at : nullptr;
}

// The value behind a literal or store slot.
[[gnu::always_inline]] inline bool StoreValue(Game_Variables& vars,
                                              const Game_EventCommand& command,
                                              const Game_VariableSlot& slot, int32_t& value) {
  if (slot.kind == Game_VariableSlot::Kind::Literal) {
    value = CommandArg(command, static_cast<size_t>(slot.a));
    return true;
  }
  const int32_t* cell = StoreCell(vars, slot);
  if (!cell) return false;
  value = *cell;
  return true;
}

inline bool Inside(int32_t index, size_t size) {
  return index >= 0 && static_cast<size_t>(index) < size;
}

// What a command's cache holds (Game_CompiledOperands::shape).
enum CachedShape : uint8_t {
  kCalcNothing,    // a variable operation whose code does nothing
  kCalcSet,        // target = first + second
  kCalcAdd,        // target += first + second
  kCalcBasic,      // target (=, +=, -=, *=) first (+, -, x) second
  kCalcQuotient,   // target = first / second (first when second is 0)
  kCalcRemainder,  // target = first mod second (0 when second is 0)
  kCalcGeneral,    // Operator, then Assign
  kBranch,         // a single-condition branch: operator `op` between first and second
};

// Where a literal operand past the command's arguments, or the second operand of a sum with
// a literal 0 (link 0 = 2), reads from.
inline constexpr int32_t kZeroOperand = 0;

// The storage behind an operand slot: a cell of the stores, or the command's own argument
// (which reads as the command does); null when it no longer exists.
inline const int32_t* OperandCell(Game_Variables& vars, const Game_EventCommand& command,
                                  const Game_VariableSlot& slot) {
  if (slot.kind == Game_VariableSlot::Kind::Literal) {
    const size_t at = static_cast<uint32_t>(slot.a);
    return at < command.args.size() ? command.args.data() + at : &kZeroOperand;
  }
  return StoreCell(vars, slot);
}

// Resolves a compiled variable operation's slots into its cache, for the store's current
// layout; null, with the cache left unusable, when one no longer resolves.
[[gnu::noinline]] inline const Game_CompiledOperands* FillCalcOperands(
    Game_Variables& vars, const Game_EventCommand& command) {
  command.operands.Invalidate();
  if (command.resolvedSlots.size() < 3) return nullptr;
  int32_t mode = 1;
  int32_t kind = 0;
  int32_t op = 0;
  uint8_t shape = kCalcGeneral;
  if (command.Code() == 121) {
    // The fast form of a 121 that no opcode covers: its links say how.
    if (command.jumpLinks.size() < 3) return nullptr;
    mode = command.jumpLinks[0];
    kind = command.jumpLinks[1];
    op = command.jumpLinks[2];
    if (mode != 1 && mode != 2) return nullptr;
  } else if (!CalcOpcode(command.Code(), kind, op)) {
    shape = kCalcNothing;
  }
  Game_CompiledOperands& record = command.operands.Record();
  if (shape != kCalcNothing) {
    const Game_VariableSlot* slots = command.resolvedSlots.data();
    int32_t* target = StoreCell(vars, slots[0]);
    const int32_t* first = OperandCell(vars, command, slots[1]);
    const int32_t* second = OperandCell(vars, command, slots[2]);
    if (!target || !first || !second) return nullptr;
    if (mode == 2) {
      // The second operand is the literal 0 under + or -: the value is the first operand,
      // which is the sum with 0.
      second = &kZeroOperand;
      op = 0;
    }
    if (op == 0 && (kind == 0 || kind == 1)) {
      shape = kind == 0 ? kCalcSet : kCalcAdd;
    } else if (kind >= 0 && kind < 4 && op >= 0 && op < 3) {
      shape = kCalcBasic;
    } else if (kind == 0 && (op == 3 || op == 4)) {
      shape = op == 3 ? kCalcQuotient : kCalcRemainder;
    }
    record.target = target;
    record.first = first;
    record.second = second;
  }
  record.shape = shape;
  record.kind = static_cast<uint8_t>(kind);
  record.op = static_cast<uint8_t>(op);
  record.generation = vars.layoutGeneration.Value();
  return &record;
}

// Resolves a compiled single-condition branch's slots and links into its cache; null when
// a slot no longer resolves or the links are missing.
[[gnu::noinline]] inline const Game_CompiledOperands* FillBranchOperands(
    Game_Variables& vars, const Game_EventCommand& command) {
  command.operands.Invalidate();
  if (command.jumpLinks.size() < 11 || command.resolvedSlots.size() < 2) return nullptr;
  const int32_t* left = OperandCell(vars, command, command.resolvedSlots[0]);
  const int32_t* right = OperandCell(vars, command, command.resolvedSlots[1]);
  if (!left || !right) return nullptr;
  Game_CompiledOperands& record = command.operands.Record();
  record.first = left;
  record.second = right;
  record.into = command.jumpLinks[6];
  record.otherwise = command.jumpLinks[10];
  record.shape = kBranch;
  record.op = static_cast<uint8_t>(command.Code() - 111000);
  record.generation = vars.layoutGeneration.Value();
  return &record;
}

// A cached variable operation (any shape but kBranch). The basic shapes choose among their
// results without a jump: scripts mix them, and a mispredicted jump costs more than the
// arithmetic.
[[gnu::always_inline]] inline void RunCachedCalc(Game_Globals& g,
                                                 const Game_CompiledOperands& cached) {
  int32_t* target = cached.target;
  switch (cached.shape) {
    case kCalcSet:
      *target = S(U(*cached.first) + U(*cached.second));
      break;
    case kCalcAdd:
      *target = S(U(*target) + U(*cached.first) + U(*cached.second));
      break;
    case kCalcBasic: {
      const uint32_t a = U(*cached.first);
      const uint32_t b = U(*cached.second);
      const uint8_t op = cached.op;
      const uint32_t v = op == 0 ? a + b : op == 1 ? a - b : a * b;
      const uint32_t c = U(*target);
      const uint8_t kind = cached.kind;
      const uint32_t sum = c + v;
      const uint32_t difference = c - v;
      const uint32_t product = c * v;
      *target = S(kind == 0 ? v : kind == 1 ? sum : kind == 2 ? difference : product);
      break;
    }
    case kCalcQuotient: {
      const int32_t b = *cached.second;
      *target = b == 0 ? *cached.first : WrapDivide(*cached.first, b);
      break;
    }
    case kCalcRemainder: {
      const int32_t b = *cached.second;
      *target = b == 0 ? 0 : WrapRemainder(*cached.first, b);
      break;
    }
    case kCalcGeneral: {
      const int32_t first = *cached.first;
      int32_t second = *cached.second;
      const int32_t v = Operator(cached.op, first, second);
      int32_t value = 0;
      if (Assign(cached.kind, *target, v, first, second, value)) *target = value;
      break;
    }
    default:
      // kCalcNothing stores nothing and asks for no refresh.
      return;
  }
  g.GameMap.refreshRequested = 1;
}

// The compiled branches run the comparison in the dispatcher's loop, so it must inline there.
[[gnu::always_inline]] inline bool CompareOperands(uint8_t op, int32_t left, int32_t right) {
  return varmath::CompareNumbers(op, left, right);
}

// A cached branch: the index to go on from (its case's marker, or the else marker or the
// branch end), or -1 when a link lies outside the list.
[[gnu::always_inline]] inline int32_t RunCachedBranch(Game_Interpreter& context,
                                                      const Game_EventCommand& command,
                                                      const Game_CompiledOperands& cached,
                                                      size_t size) {
  const int32_t into = cached.into;
  const int32_t otherwise = cached.otherwise;
  if (!Inside(into, size) || !Inside(otherwise, size)) return -1;
  context.branchStates[command.indent] = command_forms::kCaseEntered;
  if (CompareOperands(cached.op, *cached.first, *cached.second)) {
    // A jump, not a select: the processor then goes on along the predicted case instead of
    // waiting for the operands before it knows which command comes next.
    asm volatile("");
    return into;
  }
  return otherwise;
}

}  // namespace compiled_forms

// 103000, 179000, 498000: on to the command after link 0. Returns the index to go on from,
// or -1 to decline.
inline int32_t CompiledJumpForm(const Game_EventCommand& command, size_t size) {
  if (command.jumpLinks.empty() || !compiled_forms::Inside(command.jumpLinks[0], size)) return -1;
  return command.jumpLinks[0];
}

// 2100xx, and 121 with links, on slots of the stores, with no watch on writes (the
// dispatcher tests that once per run of forms). The operands come from the command's cache,
// resolved again whenever the store's layout changed.
[[gnu::always_inline]] inline bool CompiledCalcForm(Game_Globals& g,
                                                    const Game_EventCommand& command) {
  using namespace compiled_forms;
  Game_Variables& vars = g.GameVariables;
  const Game_CompiledOperands* cached = command.operands.Current(vars.layoutGeneration.Value());
  if (!cached || cached->shape == kBranch) [[unlikely]] {
    cached = FillCalcOperands(vars, command);
    if (!cached) return false;
  }
  RunCachedCalc(g, *cached);
  return true;
}

// 111000 + operator on slots of the stores: into the case (its marker's index) or to the
// else marker or the branch end. Returns the index to go on from, or -1 to decline.
[[gnu::always_inline]] inline int32_t CompiledBranchForm(Game_Interpreter& context,
                                                         Game_Variables& vars,
                                                         const Game_EventCommand& command,
                                                         size_t size) {
  using namespace compiled_forms;
  const Game_CompiledOperands* cached = command.operands.Current(vars.layoutGeneration.Value());
  if (!cached || cached->shape != kBranch) [[unlikely]] {
    cached = FillBranchOperands(vars, command);
    if (!cached) return -1;
  }
  return RunCachedBranch(context, command, *cached, size);
}

// 401, 420, 420000 and the choice markers: the plain case form without links; with links
// [1, next] the case is entered or skipped to the next marker; with [2, end] (after a
// compiled branch, whose case was entered by a jump) on to the branch end. Takes the
// command's index; returns the index to go on from, or -1 to decline.
inline int32_t CaseStepForm(Game_Interpreter& context, const Game_EventCommand& command, int32_t at,
                            size_t size) {
  if (command.jumpLinks.empty()) return CaseForm(context, command, at);
  if (command.jumpLinks.size() < 2 || !compiled_forms::Inside(command.jumpLinks[1], size) ||
      command.jumpLinks[1] == 0) {
    return -1;
  }
  const int32_t kind = command.jumpLinks[0];
  if (kind == 2) return command.jumpLinks[1] - 1;
  if (kind != 1) return -1;
  int32_t& state = context.branchStates[command.indent];
  if (state == CommandArg(command, 1)) {
    state = command_forms::kCaseEntered;
    return at;
  }
  return command.jumpLinks[1] - 1;
}

// After a form ran the command `index` and left the run at `at`: counts it against the
// budget, then runs the compiled operations and branches that follow while their cells are
// cached, without going through the dispatch (their caches say what they are: a cache is
// filled only by a command's own compiled form and emptied whenever the list is compiled
// again or the command copied). Writes no watched value: call it only while no write is
// watched. False when the budget ran out after `index`; the dispatcher then stops there.
[[gnu::always_inline]] inline bool RunCompiledChain(Game_Interpreter& context, Game_Globals& g,
                                                    const Game_EventCommand* first, size_t size,
                                                    int32_t& at, int32_t& index, int32_t& count) {
  using namespace compiled_forms;
  const uint64_t generation = g.GameVariables.layoutGeneration.Value();
  for (;;) {
    if (++count >= kCommandBudget) [[unlikely]] {
      return false;
    }
    const int32_t next = at + 1;
    if (static_cast<size_t>(next) >= size) return true;
    const Game_EventCommand& command = first[next];
    const Game_CompiledOperands* cached = command.operands.Current(generation);
    if (cached) [[likely]] {
      if (cached->shape != kBranch) {
        RunCachedCalc(g, *cached);
        index = next;
        at = next;
        continue;
      }
      const int32_t into = command.operands.Jump();
      const int32_t otherwise = command.operands.Otherwise();
      if (otherwise >= 0) {
        // Its exits seen before, kept in the command.
        if (static_cast<size_t>(into) >= size || static_cast<size_t>(otherwise) >= size) {
          return true;
        }
        context.branchStates[command.indent] = command_forms::kCaseEntered;
        index = next;
        if (CompareOperands(cached->op, *cached->first, *cached->second)) {
          asm volatile("");  // a jump, as in RunCachedBranch
          at = into;
        } else {
          at = otherwise;
        }
        continue;
      }
      const int32_t target = RunCachedBranch(context, command, *cached, size);
      if (target < 0) return true;
      command.operands.SetBranchExits(cached->into, cached->otherwise);
      index = next;
      at = target;
      continue;
    }
    const int32_t jump = command.operands.Jump();
    const int32_t otherwise = command.operands.Otherwise();
    if (jump >= 0 && otherwise < 0) {
      // A jump seen before.
      if (static_cast<size_t>(jump) >= size) return true;
      index = next;
      at = jump;
      continue;
    }
    if (otherwise == Game_OperandCache::kBranchEnd) {
      // A branch end seen before.
      BranchEndForm(context, command);
      index = next;
      at = next;
      continue;
    }
    // The branch ends, case markers and jumps of a compiled list, whose forms need no
    // cache; anything else goes back to the dispatch.
    if (PlanPlace(command.plan) != PlanPlaceFor(next, size)) return true;
    int32_t target = next;
    switch (command.plan.step) {
      case kStepBranchEndForm:
        BranchEndForm(context, command);
        command.operands.SetBranchEnd();
        break;
      case kStepCaseForm:
        target = CaseStepForm(context, command, next, size);
        // A marker linked to its branch end always goes there.
        if (target >= 0 && command.jumpLinks.size() >= 2 && command.jumpLinks[0] == 2) {
          command.operands.SetJump(target);
        }
        break;
      case kStepCompiledJump:
        target = CompiledJumpForm(command, size);
        if (target >= 0) command.operands.SetJump(target);
        break;
      default:
        return true;
    }
    if (target < 0) return true;
    index = next;
    at = target;
  }
}
