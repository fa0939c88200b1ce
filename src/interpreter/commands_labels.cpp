// Event command 213, the jump to a label (command 212) by name. A jump may leave loops and
// enter others, so the loop stacks are fixed on the way: the list is scanned from its start
// to find which loops are open at the label and at the jump.
#include <deque>
#include <string>
#include <vector>

#include "interpreter/command_args.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"

namespace {

// Passes of an endless loop entered by a jump; a counted loop entered by a jump runs the
// rest of its body once.
constexpr int32_t kLabelLoopPasses = 2000000000;
constexpr int32_t kPop = -1;

bool IsLoopStart(int32_t code) {
  return code == 170 || code == 179 || code == 179000;
}

bool IsLoopEndCode(int32_t code) {
  return code == 498 || code == 498000 || code == 498001;
}

// A loop as the scan records it: its indent times 10, plus 1 for an endless loop.
int32_t LoopEntry(const Game_EventCommand& command) {
  return command.indent * 10 + (command.Code() == 170 ? 1 : 0);
}

void PopBoth(Game_Interpreter& context) {
  if (!context.loopIndents.empty()) context.loopIndents.pop_back();
  if (!context.loopCounters.empty()) context.loopCounters.pop_back();
}

void ApplyLoopOperations(Game_Interpreter& context, const std::deque<int32_t>& operations) {
  for (int32_t entry : operations) {
    if (entry == kPop) {
      PopBoth(context);
    } else {
      context.loopIndents.push_back(entry / 10);
      context.loopCounters.push_back(entry % 10 == 1 ? kLabelLoopPasses : 0);
    }
  }
}

// The compiled form: links [1, target, n, n pairs (indent, counter)]; an indent of -1 pops.
void JumpByLinks(Game_Interpreter& context, const Game_EventCommand& command) {
  const int32_t target = CommandLink(command, 1);
  const int32_t pairs = CommandLink(command, 2);
  for (int32_t k = 0; k < pairs; ++k) {
    const size_t at = 3 + 2 * static_cast<size_t>(k);
    if (at + 1 >= command.jumpLinks.size()) break;
    const int32_t indent = command.jumpLinks[at];
    if (indent == kPop) {
      PopBoth(context);
    } else {
      context.loopIndents.push_back(indent);
      context.loopCounters.push_back(command.jumpLinks[at + 1]);
    }
  }
  context.pc = target;
}

}  // namespace

bool Game_Interpreter::CmdJumpToLabel() {
  const Game_EventCommand& jump = *currentCommand();
  if (!jump.jumpLinks.empty()) {
    JumpByLinks(*this, jump);
    return true;
  }
  const std::vector<Game_EventCommand>* list = commands();
  if (!list) return true;
  const std::string name = ExpandCommandText(*this, CommandString(jump, 0));
  auto isTarget = [&](const Game_EventCommand& command) {
    return command.Code() == 212 && ExpandCommandText(*this, CommandString(command, 0)) == name;
  };

  enum class Phase { Before, After, Back } phase = Phase::Before;
  int32_t target = -1;
  std::vector<int32_t> open;       // loops open at the scan point
  std::deque<int32_t> operations;  // what the loop stacks need on the way to the label
  const int32_t size = static_cast<int32_t>(list->size());
  for (int32_t i = 0; i < size; ++i) {
    const Game_EventCommand& command = (*list)[static_cast<size_t>(i)];
    const int32_t code = command.Code();
    if (phase == Phase::Before) {
      if (i == pc) {
        phase = Phase::After;
      } else if (IsLoopStart(code)) {
        open.push_back(LoopEntry(command));
      } else if (IsLoopEndCode(code)) {
        if (!open.empty()) open.pop_back();
      } else if (isTarget(command)) {
        // The first label of the name wins, so one before the jump beats one after it.
        phase = Phase::Back;
        target = i;
      }
    } else if (phase == Phase::After) {
      if (IsLoopStart(code)) {
        open.push_back(LoopEntry(command));
        operations.push_back(open.back());
      } else if (IsLoopEndCode(code)) {
        if (!open.empty()) open.pop_back();
        operations.push_back(kPop);
      } else if (isTarget(command)) {
        target = i;
        break;
      }
    } else {
      if (i == pc) break;
      if (IsLoopStart(code)) {
        open.push_back(LoopEntry(command));
        operations.push_front(kPop);
      } else if (IsLoopEndCode(code) && !open.empty()) {
        operations.push_front(open.back());
        open.pop_back();
      }
    }
  }
  if (target < 0) return true;
  ApplyLoopOperations(*this, operations);
  pc = target;
  return true;
}
