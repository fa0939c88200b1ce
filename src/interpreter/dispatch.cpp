// The dispatcher: runs the commands of one context from its program counter until one of
// them yields, asks to be run again next frame, or the frame's shared budget is spent.
#include <bitset>
#include <string>

#include "interpreter/command_forms.h"
#include "interpreter/command_plan.h"
#include "interpreter/command_table.h"
#include "interpreter/compiled_forms.h"
#include "platform/log.h"
#include "shell/globals.h"

namespace {

// Test play tells the author once per code about commands the player skips or pads, so a
// long loop does not flood the log.
struct NoticeOnce {
  std::bitset<1024> seen;   // codes -1..1022 by code + 1
  std::bitset<1024> other;  // every other code, hashed: a missed notice is harmless
  bool First(int32_t code) {
    std::bitset<1024>& set = code >= -1 && code < 1023 ? seen : other;
    size_t bit = code >= -1 && code < 1023
                     ? static_cast<size_t>(code + 1)
                     : static_cast<size_t>(static_cast<uint32_t>(code)) % 1024;
    if (set.test(bit)) return false;
    set.set(bit);
    return true;
  }
};

void Notice(NoticeOnce& once, const Game_CommandEntry& entry, const char* what) {
  Game_Globals& g = G();
  if (!g.TestPlayMode || !once.First(entry.code)) return;
  std::string line = "Event command " + std::to_string(entry.code) + " (" + entry.name + ") " +
                     what + " [Ev" + std::to_string(g.CurrentEventId) + " Common" +
                     std::to_string(g.CurrentCommonEventId) + " Line" +
                     std::to_string(g.CurrentLine) + "]\r\n";
  Log_Add(line);
  g.DebugLogText += line;
  g.DebugLogChanged = 1;
}

void NoticeMissingHandler(const Game_CommandEntry& entry) {
  static NoticeOnce once;
  Notice(once, entry, "is not supported by this player and was skipped");
}

void NoticeShortCommand(const Game_CommandEntry& entry) {
  static NoticeOnce once;
  Notice(once, entry, "has fewer arguments than it needs; the missing ones read as 0");
}

}  // namespace

// The commands that need no handler (comments, labels, codes outside the table) and the
// forms of command_forms.h run with the program counter and the budget in registers; the
// context and the globals are brought up to date before a handler runs and before every
// return, so a handler and every caller see exactly the state that stepping one command at
// a time would leave. The forms read no location and report nothing, so they never need it.
bool Game_Interpreter::ExecuteCommands() {
  Game_Globals& g = G();
  Game_Screen& screen = g.GameScreen;
  pc -= 1;
  if (screen.commandsThisFrame >= kCommandBudget) return true;
  const Game_CommandEntry* const table = CommandTable().data();
  for (;;) {
    // Only a handler can set it, so it is tested once per handler, not once per command.
    if (screen.resetPending) return true;
    const std::vector<Game_EventCommand>* list = commands();
    const Game_EventCommand* const first = list ? list->data() : nullptr;
    const size_t size = list ? list->size() : 0;
    int32_t at = pc;
    int32_t count = screen.commandsThisFrame;
    const Game_EventCommand* command;
    // Leaves the pass at `index`, the command just run, with pc at `at`.
    auto stop = [&](int32_t index) {
      screen.commandsThisFrame = count;
      g.CurrentLine = index;
      pc = at;
      currentCommandIndex = index;
      return true;
    };
    for (;;) {
      ++at;
      if (static_cast<size_t>(at) >= size) {
        // Every list ends with its end command; one that does not (or a jump past it) ends
        // the run here instead of reading past the list.
        screen.commandsThisFrame = count;
        g.CurrentLine = at;
        pc = at;
        EndRun();
        return true;
      }
      command = first + at;
      if (!PlanIsCurrent(*command, at, size)) [[unlikely]] {
        PrepareCommandList(*list);
      }
      const int32_t index = at;
      bool ran = true;
      switch (command->plan.step) {
        case kStepPass: {
          // The whole run of such commands counts one by one against the budget.
          const int32_t run = command->plan.passEnd - at;
          if (run < kCommandBudget - count) {
            count += run;
            at += run - 1;
            continue;
          }
          at += kCommandBudget - count - 1;
          count = kCommandBudget;
          return stop(at);
        }
        case kStepNumberForm:
          ran = PlainNumberForm(*command);
          break;
        case kStepBranchForm:
          ran = PlainBranchForm(*this, *command);
          break;
        case kStepCaseForm: {
          const int32_t next = CaseStepForm(*this, *command, at, size);
          ran = next >= 0;
          if (ran) at = next;
          break;
        }
        case kStepBranchEndForm:
          BranchEndForm(*this, *command);
          break;
        case kStepLoopEndForm:
          at = LoopEndForm(*this, *command, at);
          break;
        case kStepCompiledJump: {
          const int32_t next = CompiledJumpForm(*command, size);
          ran = next >= 0;
          if (ran) at = next;
          break;
        }
        case kStepCompiledCalc:
          ran = CompiledCalcForm(*command);
          break;
        case kStepCompiledBranch: {
          const int32_t next = CompiledBranchForm(*this, *command, size);
          ran = next >= 0;
          if (ran) at = next;
          break;
        }
        default:
          ran = false;
          break;
      }
      if (!ran) break;
      if (++count >= kCommandBudget) return stop(index);
    }
    screen.commandsThisFrame = count;
    g.CurrentLine = at;
    pc = at;
    currentCommandIndex = at;
    const Game_CommandEntry& entry = table[command->plan.row];
    const uint8_t step = command->plan.step;
    if (step & kStepShort) [[unlikely]] {
      NoticeShortCommand(entry);
    }
    if ((step & ~kStepShort) == kStepMissing) [[unlikely]] {
      NoticeMissingHandler(entry);
    } else {
      // After a handler whose row says yield or result, nothing of this context is
      // touched: a load may have replaced it.
      const bool result = (this->*entry.handler)();
      if (entry.outcome == Game_CommandOutcome::Yield) return true;
      if (entry.outcome == Game_CommandOutcome::Result) return result;
    }
    if (++screen.commandsThisFrame >= kCommandBudget) return true;
  }
}
