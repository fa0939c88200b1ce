// Event command 213, the jump to a label (command 212) by name. A jump may leave loops and
// enter others, so the loop stacks are fixed on the way: the list is scanned from its start
// to find which loops are open at the label and at the jump.
#include <deque>
#include <string>
#include <vector>

#include "interpreter/command_args.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/label_scan.h"

namespace {

// Passes of an endless loop entered by a jump; a counted loop entered by a jump runs the
// rest of its body once.
constexpr int32_t kLabelLoopPasses = 2000000000;
using label_scan::kPop;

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
  const label_scan::Result found =
      label_scan::Scan(*list, pc, [&](const Game_EventCommand& command) {
        return ExpandCommandText(*this, CommandString(command, 0)) == name;
      });
  if (found.target < 0) return true;
  ApplyLoopOperations(*this, found.operations);
  pc = found.target;
  return true;
}
