// The plan of a command list: each command's row of the command table and the targets of
// the skips of branches and loops, worked out once per list so that running a command
// costs no table search and skipping a block of any length costs one jump.
//
// A list is prepared the first time the dispatcher meets one of its commands without a
// current plan (a fresh list, a copy put together from other lists, a list that grew); the
// plan then travels with every copy of the list, so a list that is copied to be run is
// prepared before the copy (PrepareBeforeCopy). Code that changes the codes or indents of
// a list in place (the common-event compilation) prepares it again with PrepareCommandList.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "data/event_command.h"

// What the dispatcher does with a command (Game_CommandPlan::step).
enum Game_CommandStep : uint8_t {
  kStepPass = 1,     // nothing to run (comments, labels, codes outside the table): next;
                     // a run of them is passed in one step (Game_CommandPlan::passEnd)
  kStepCall = 2,     // run the row's handler
  kStepMissing = 3,  // the row's family is not built: noticed, then next
  // A form of command_forms.h first, the handler when the form declines.
  kStepNumberForm = 4,     // 121 without jump links
  kStepBranchForm = 5,     // 111
  kStepCaseForm = 6,       // 401, 420, 420000, 402, 421
  kStepBranchEndForm = 7,  // 499
  kStepLoopEndForm = 8,    // 498
  kStepSumForm = 9,        // 121 of the sum shape (command_forms.h: IsSumShape)
  // The compiled forms of compiled_forms.h, first; the handler when they decline.
  kStepCompiledJump = 10,    // 103000, 179000, 498000
  kStepCompiledCalc = 11,    // 2100xx, 121 with jump links
  kStepCompiledBranch = 12,  // 111000..111006
  // 121 of the sum shape whose operands are both constants, into a normal variable: the
  // sum is worked out once and kept in Game_CommandPlan::passEnd.
  kStepSetConstant = 13,  // v = constant
  kStepAddConstant = 14,  // v += constant
  kStepShort = 0x10       // flag: fewer arguments than the row reads (noticed in test play)
};

// Game_CommandPlan::passEnd is the end of the run for kStepPass; other steps keep there
// what they work out once:
//   kStepSetConstant, kStepAddConstant: the constant (the operands' clamped sum);
//   kStepLoopEndForm: where a pass goes on after going back to its loop start, past the run
//   of commands with nothing to run that follows the start (the start + 1 when none).

// Fills the plan of every command of `list` (whatever plans they carried).
void PrepareCommandList(std::span<const Game_EventCommand> list);

// True when the plan of `command`, the command `index` of a list of `count` commands,
// belongs to that place.
inline bool PlanIsCurrent(const Game_EventCommand& command, int32_t index, size_t count) {
  return command.plan.index == index && static_cast<size_t>(command.plan.count) == count;
}

// The place a plan was prepared for (its index and its list's length) as one word, and the
// word a command at `index` of a list of `count` must carry: the dispatcher tests a plan in
// one comparison.
inline uint64_t PlanPlace(const Game_CommandPlan& plan) {
  uint64_t word;
  std::memcpy(&word, &plan.index, sizeof word);
  return word;
}
inline uint64_t PlanPlaceFor(int32_t index, size_t count) {
  const int32_t place[2] = {index, static_cast<int32_t>(count)};
  static_assert(offsetof(Game_CommandPlan, count) == offsetof(Game_CommandPlan, index) + 4);
  uint64_t word;
  std::memcpy(&word, place, sizeof word);
  return word;
}

// The plan of command `index` of `list` (inside the list), preparing the list if needed.
inline const Game_CommandPlan& PlanAt(std::span<const Game_EventCommand> list, int32_t index) {
  const Game_EventCommand& command = list[static_cast<size_t>(index)];
  if (!PlanIsCurrent(command, index, list.size())) [[unlikely]] {
    PrepareCommandList(list);
  }
  return command.plan;
}

// Prepares `list` unless its ends carry their plans; called on a list before it is copied
// to be run, so that the copies of a list started again and again share one preparation.
inline void PrepareBeforeCopy(std::span<const Game_EventCommand> list) {
  if (list.empty()) return;
  const int32_t last = static_cast<int32_t>(list.size()) - 1;
  if (!PlanIsCurrent(list.front(), 0, list.size()) ||
      !PlanIsCurrent(list.back(), last, list.size())) {
    PrepareCommandList(list);
  }
}
