#include "interpreter/command_plan.h"

#include <array>

#include "interpreter/command_forms.h"
#include "interpreter/command_table.h"

namespace {

uint8_t StepOf(const Game_EventCommand& command, const Game_CommandEntry* entry) {
  if (!entry) return kStepPass;
  const uint8_t shortFlag = command.args.size() < entry->minArgs ? kStepShort : 0;
  if (!entry->handler) return kStepMissing | shortFlag;
  if (shortFlag) return kStepCall | shortFlag;
  if (entry->outcome == Game_CommandOutcome::Continue) {
    if (entry->handler == &Game_Interpreter::CmdNothing) return kStepPass;
    // A compiled common event's 121 and 111 with links run their fast forms in the handlers.
    const bool linked = !command.jumpLinks.empty();
    switch (entry->code) {
      case 121:
        return linked ? kStepCompiledCalc : kStepNumberForm;
      case 111:
        return linked ? kStepCall : kStepBranchForm;
      case 401:
      case 402:
      case 420:
      case 421:
      case 420000:
        return kStepCaseForm;
      case 103000:
      case 179000:
      case 498000:
        return kStepCompiledJump;
      case 210000:
        return kStepCompiledCalc;
      case 111000:
      case 111001:
      case 111002:
      case 111003:
      case 111004:
      case 111005:
      case 111006:
        return kStepCompiledBranch;
      case 499:
        return kStepBranchEndForm;
      case 498:
        return kStepLoopEndForm;
      default:
        break;
    }
  }
  return kStepCall;
}

}  // namespace

void PrepareCommandList(std::span<const Game_EventCommand> list) {
  const std::span<const Game_CommandEntry> table = CommandTable();
  const int32_t count = static_cast<int32_t>(list.size());
  // The last command seen of every indent, walking forward and then backward.
  std::array<int32_t, 256> seen;
  seen.fill(-1);
  for (int32_t i = 0; i < count; ++i) {
    const Game_EventCommand& command = list[static_cast<size_t>(i)];
    Game_CommandPlan& plan = command.plan;
    const Game_CommandEntry* entry = FindCommandEntry(command.Code());
    plan.index = i;
    plan.count = count;
    plan.row = entry ? static_cast<uint16_t>(entry - table.data()) : 0;
    plan.step = StepOf(command, entry);
    if (plan.step == kStepNumberForm && command_forms::IsSumShape(command)) {
      plan.step = kStepSumForm;
    }
    plan.back = seen[command.indent];
    seen[command.indent] = i;
  }
  seen.fill(count);
  int32_t passEnd = count;
  for (int32_t i = count - 1; i >= 0; --i) {
    const Game_EventCommand& command = list[static_cast<size_t>(i)];
    command.plan.next = seen[command.indent];
    seen[command.indent] = i;
    if (command.plan.step != kStepPass) passEnd = i;
    command.plan.passEnd = command.plan.step == kStepPass ? passEnd : i + 1;
  }
}
