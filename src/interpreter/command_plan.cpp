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

// The step of a 121 of the sum shape when both operands are constants and its target a
// normal variable, with the constant it stores or adds; kStepSumForm otherwise.
uint8_t ConstantSumStep(const Game_EventCommand& command, int32_t& constant) {
  using namespace command_forms;
  const int32_t* args = command.args.data();
  const uint32_t target = static_cast<uint32_t>(args[1]) - uint32_t{varid::kVariableSets};
  // An ID below the variables reads as itself, as a literal does.
  const auto constantOperand = [&](int32_t flag, int32_t id) {
    return (args[4] & flag) || id < varid::kLiteralEnd;
  };
  if (target >= uint32_t{varid::kSetSize} || !constantOperand(kLiteral1, args[2]) ||
      !constantOperand(kLiteral2, args[3])) {
    return kStepSumForm;
  }
  constant = varmath::Clamp(int64_t{args[2]} + args[3]);
  return (args[4] & kAddSum) ? kStepAddConstant : kStepSetConstant;
}

// Where the pass of the loop ending at `end` (its start at `back`) goes on: past the run of
// commands with nothing to run after the start.
int32_t LoopLanding(std::span<const Game_EventCommand> list, int32_t back, int32_t end) {
  if (back < 0) return end + 1;
  const Game_CommandPlan& after = list[static_cast<size_t>(back) + 1].plan;
  return back + 1 < end && after.step == kStepPass ? after.passEnd : back + 1;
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
  // What the steps keep in passEnd (command_plan.h); the runs are all known now.
  for (int32_t i = 0; i < count; ++i) {
    const Game_EventCommand& command = list[static_cast<size_t>(i)];
    Game_CommandPlan& plan = command.plan;
    if (plan.step == kStepSumForm) {
      plan.step = ConstantSumStep(command, plan.passEnd);
    } else if (plan.step == kStepLoopEndForm) {
      plan.passEnd = LoopLanding(list, plan.back, i);
    }
  }
}
