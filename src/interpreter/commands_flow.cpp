// Branches and loops. Event lists have no jumps of their own: a branch stores which of its
// cases holds in the branch state of its indent, and the case markers at that indent
// compare it with their case number; loops keep their indent and a pass counter on the two
// loop stacks and find their start and end by indent. Compiled common events carry jump
// links that replace these scans; every compiled form still checks that a loop is open.
#include <limits>

#include "data/text_utils.h"
#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/command_forms.h"
#include "interpreter/command_plan.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/variable_math.h"

namespace {

using command_forms::kCaseEntered;
using command_forms::PopLoop;

// Passes of an endless loop.
constexpr int32_t kEndlessPasses = 2000000000;

bool CompareTexts(uint32_t op, const std::string& left, const std::string& right) {
  switch (op) {
    case 0:
      return left == right;
    case 1:
      return left != right;
    case 2:
      return FindInCodedText(left, right, 0) != -1;
    case 3:
      return right.empty() || FindInCodedText(left, right, 0) == 0;
    default:
      return false;
  }
}

bool IsLoopEnd(int32_t code) {
  return code == 498 || (code >= 498000 && code <= 498999);
}

}  // namespace

bool Game_Interpreter::CmdBranchVariable() {
  if (!currentCommand()->jumpLinks.empty()) return CmdCompiledBranch();
  command_forms::BranchOnNumbers(*this, *currentCommand(), [this](int32_t id, int32_t& value) {
    value = ReadNumber(id);
    return true;
  });
  return true;
}

bool Game_Interpreter::CmdBranchString() {
  const Game_EventCommand& command = *currentCommand();
  const int32_t count = CommandArg(command, 1) & 0x0F;
  int32_t result = 0;
  for (int32_t k = 0; k < count; ++k) {
    const uint32_t word = static_cast<uint32_t>(CommandArg(command, 2 + static_cast<size_t>(k)));
    const int32_t leftId = static_cast<int32_t>(word & 0xFFFFFF);
    const bool rightIsVariable = ((word >> 24) & 0xF) != 0;
    const uint32_t op = word >> 28;
    const std::string left = ReadString(leftId);
    const std::string right = ExpandCommandText(
        *this, rightIsVariable ? ReadString(CommandArg(command, 2 + static_cast<size_t>(count + k)))
                               : CommandString(command, static_cast<size_t>(k)));
    if (CompareTexts(op, left, right)) {
      result = k + 1;
      break;
    }
  }
  branchStates[command.indent] = result;
  return true;
}

bool Game_Interpreter::CmdBranchCase() {
  const Game_EventCommand& command = *currentCommand();
  const int32_t linkKind = CommandLink(command, 0);
  if (linkKind == 2) {
    pc = CommandLink(command, 1) - 1;
    return true;
  }
  int32_t& state = branchStates[command.indent];
  if (state == CommandArg(command, 1)) {
    state = kCaseEntered;
  } else if (linkKind == 1) {
    pc = CommandLink(command, 1) - 1;
  } else {
    SkipToSameIndent();
  }
  return true;
}

bool Game_Interpreter::CmdCompiledBranchCase() {
  const Game_EventCommand& command = *currentCommand();
  int32_t& state = branchStates[command.indent];
  if (state == CommandArg(command, 1)) {
    state = kCaseEntered;
  } else if (command.jumpLinks.size() >= 2) {
    pc = CommandLink(command, 1) - 1;
  } else {
    SkipToSameIndent();
  }
  return true;
}

bool Game_Interpreter::CmdChoiceCase() {
  PlanAt(*commands(), pc);
  pc = CaseForm(*this, *currentCommand(), pc);
  return true;
}

bool Game_Interpreter::CmdBranchEnd() {
  BranchEndForm(*this, *currentCommand());
  return true;
}

bool Game_Interpreter::CmdLoop() {
  loopIndents.push_back(currentCommand()->indent);
  loopCounters.push_back(kEndlessPasses);
  return true;
}

bool Game_Interpreter::CmdLoopCount() {
  const Game_EventCommand& command = *currentCommand();
  // Read once: a random-number ID decides both the passes and the skip.
  const int32_t count = ReadNumber(CommandArg(command, 1));
  loopIndents.push_back(command.indent);
  loopCounters.push_back(count == std::numeric_limits<int32_t>::min() ? count : count - 1);
  if (count <= 0) CmdBreakLoop();
  return true;
}

// Moves pc back to the nearest earlier command of `indent` (the loop's start), so that the
// command after it runs next. A malformed list without one leaves the loop instead.
static bool BackToLoopStart(Game_Interpreter& context, int32_t indent) {
  const std::vector<Game_EventCommand>* list = context.commands();
  if (!list) return false;
  for (int32_t i = std::min<int32_t>(context.pc, static_cast<int32_t>(list->size())) - 1; i >= 0;
       --i) {
    if ((*list)[static_cast<size_t>(i)].indent == indent) {
      context.pc = i;
      return true;
    }
  }
  return false;
}

bool Game_Interpreter::CmdLoopEnd() {
  PlanAt(*commands(), pc);
  pc = LoopEndForm(*this, *currentCommand(), pc);
  return true;
}

bool Game_Interpreter::CmdContinueLoop() {
  if (loopCounters.empty()) return true;
  if (loopCounters.back() <= 0) return CmdBreakLoop();
  --loopCounters.back();
  if (!BackToLoopStart(*this, loopIndents.back())) PopLoop(*this);
  return true;
}

bool Game_Interpreter::CmdBreakLoop() {
  if (loopIndents.empty()) return true;
  const std::vector<Game_EventCommand>* list = commands();
  if (!list) return true;
  const int32_t indent = loopIndents.back();
  const int32_t lastButOne = static_cast<int32_t>(list->size()) - 2;
  for (int32_t i = pc + 1; i <= lastButOne; ++i) {
    const Game_EventCommand& command = (*list)[static_cast<size_t>(i)];
    if (IsLoopEnd(command.Code()) && command.indent == indent) {
      PopLoop(*this);
      pc = i;
      return true;
    }
  }
  return true;
}

bool Game_Interpreter::CmdCompiledJump() {
  const Game_EventCommand& command = *currentCommand();
  if (command.jumpLinks.empty()) {
    // Without its link a skipped counted loop is the plain one with a count of 0.
    return command.Code() == 179000 ? CmdLoopCount() : true;
  }
  pc = CommandLink(command, 0);
  return true;
}

bool Game_Interpreter::CmdCompiledBreakLoop() {
  const Game_EventCommand& command = *currentCommand();
  if (command.jumpLinks.empty()) return CmdBreakLoop();
  if (loopIndents.empty()) return true;
  pc = CommandLink(command, 0);
  PopLoop(*this);
  return true;
}

bool Game_Interpreter::CmdCompiledContinueLoop() {
  const Game_EventCommand& command = *currentCommand();
  if (command.jumpLinks.size() < 2) return CmdContinueLoop();
  if (loopCounters.empty()) return true;
  if (loopCounters.back() <= 0) {
    pc = CommandLink(command, 1);
    PopLoop(*this);
  } else {
    pc = CommandLink(command, 0);
    --loopCounters.back();
  }
  return true;
}

bool Game_Interpreter::CmdCompiledLoopEnd() {
  const Game_EventCommand& command = *currentCommand();
  if (command.jumpLinks.empty()) return CmdLoopEnd();
  pc = CommandLink(command, 0);
  return true;
}

bool Game_Interpreter::CmdCompiledCountLoopEnd() {
  const Game_EventCommand& command = *currentCommand();
  if (command.jumpLinks.empty()) return CmdLoopEnd();
  if (loopCounters.empty()) return true;
  if (loopCounters.back() <= 0) {
    PopLoop(*this);
  } else {
    --loopCounters.back();
    pc = CommandLink(command, 0);
  }
  return true;
}

bool Game_Interpreter::CmdEndGame() {
  // The frame loop ends the program once it sees the run state -1.
  G().GameScreen.runState = -1;
  EndRun();
  return true;
}
