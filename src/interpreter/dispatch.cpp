// The dispatcher: runs the commands of one context from its program counter until one of
// them yields, asks to be run again next frame, or the frame's shared budget is spent.
#include <bitset>
#include <string>

#include "game_globals.h"
#include "interpreter/command_forms.h"
#include "interpreter/command_plan.h"
#include "interpreter/command_table.h"
#include "interpreter/compiled_forms.h"
#include "platform/log.h"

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
// a time would leave. The forms read no location and report nothing, so they never need it;
// they change neither the list, the globals' identity, the value watch nor the sizes of the
// variable sets, so those (and the normal variables' storage) are taken once per run of
// forms, after each handler.
//
// Each form ends in its own jump to the next command's step (labels as values), so the
// processor learns which step follows which: a single shared jump would be mispredicted
// whenever a script mixes its commands.
bool Game_Interpreter::ExecuteCommands() {
  Game_Globals& g = G();
  Game_Screen& screen = g.GameScreen;
  pc -= 1;
  if (screen.commandsThisFrame >= kCommandBudget) return true;
  const Game_CommandEntry* const table = CommandTable().data();
  // By Game_CommandStep; the short flag and every other step go to the handler.
  static const void* const kStepLabels[32] = {
      &&handler,        &&pass,        &&handler,     &&handler, &&numberForm,   &&branchForm,
      &&caseForm,       &&branchEnd,   &&loopEnd,     &&sumForm, &&compiledJump, &&compiledCalc,
      &&compiledBranch, &&setConstant, &&addConstant, &&handler, &&handler,      &&handler,
      &&handler,        &&handler,     &&handler,     &&handler, &&handler,      &&handler,
      &&handler,        &&handler,     &&handler,     &&handler, &&handler,      &&handler,
      &&handler,        &&handler};
  for (;;) {
    // Only a handler can set it, so it is tested once per handler, not once per command.
    if (screen.resetPending) return true;
    const std::vector<Game_EventCommand>* list = commands();
    const Game_EventCommand* const first = list ? list->data() : nullptr;
    const size_t size = list ? list->size() : 0;
    // A watched write goes through the handler, which logs it.
    const bool formsWrite = !WatchingWrites();
    const FormCells cells(g.GameVariables);
    int32_t at = pc;
    int32_t count = screen.commandsThisFrame;
    int32_t index = at;
    int32_t passEnd = 0;
    const Game_EventCommand* command = nullptr;
    // Leaves the pass at `index`, the command just run, with pc at `at`.
    auto stop = [&](int32_t last) {
      screen.commandsThisFrame = count;
      g.CurrentLine = last;
      pc = at;
      currentCommandIndex = last;
      return true;
    };
// On to the command after `at`: its step, its form or the handler.
#define PLAYER_NEXT_STEP()                                                 \
  do {                                                                     \
    ++at;                                                                  \
    if (static_cast<size_t>(at) >= size) [[unlikely]]                      \
      goto pastEnd;                                                        \
    command = first + at;                                                  \
    if (PlanPlace(command->plan) != PlanPlaceFor(at, size)) [[unlikely]] { \
      PrepareCommandList(*list);                                           \
    }                                                                      \
    index = at;                                                            \
    goto* kStepLabels[command->plan.step & 31];                            \
  } while (false)
// A form ran: it counts against the budget.
#define PLAYER_FORM_DONE()                      \
  do {                                          \
    if (++count >= kCommandBudget) [[unlikely]] \
      return stop(index);                       \
    PLAYER_NEXT_STEP();                         \
  } while (false)

    PLAYER_NEXT_STEP();
  pass:
    passEnd = command->plan.passEnd;
  passRun : {
    // The whole run of such commands, from `at` to `passEnd`, counts one by one against
    // the budget.
    const int32_t run = passEnd - at;
    if (run >= kCommandBudget - count) [[unlikely]] {
      at += kCommandBudget - count - 1;
      count = kCommandBudget;
      return stop(at);
    }
    count += run;
    at += run - 1;
    PLAYER_NEXT_STEP();
  }
  numberForm:
    if (!formsWrite || !UnwatchedNumberForm(g, cells, *command)) goto handler;
    PLAYER_FORM_DONE();
  sumForm:
    if (!formsWrite || !UnwatchedSumForm(g, cells, *command)) goto handler;
    PLAYER_FORM_DONE();
  setConstant:
    if (!formsWrite || !ConstantSumForm(g, cells, *command, false)) goto handler;
    PLAYER_FORM_DONE();
  addConstant:
    if (!formsWrite || !ConstantSumForm(g, cells, *command, true)) goto handler;
    PLAYER_FORM_DONE();
  branchForm:
    if (!PlainBranchForm(*this, cells, *command)) goto handler;
    PLAYER_FORM_DONE();
  caseForm : {
    const int32_t next = CaseStepForm(*this, *command, at, size);
    if (next < 0) goto handler;
    at = next;
    PLAYER_FORM_DONE();
  }
  branchEnd:
    BranchEndForm(*this, *command);
    PLAYER_FORM_DONE();
  loopEnd : {
    const int32_t start = LoopEndForm(*this, *command, at);
    if (start == at) PLAYER_FORM_DONE();  // out of the loop
    // Back to the loop start; the run of commands with nothing to run after it passes in
    // this same step, and a loop of nothing else comes straight back to this loop end.
    if (++count >= kCommandBudget) [[unlikely]] {
      at = start;
      return stop(index);
    }
    passEnd = command->plan.passEnd;
    if (passEnd == index) {
      const int32_t run = passEnd - (start + 1);
      if (run < kCommandBudget - count) [[likely]] {
        count += run;
        goto loopEnd;
      }
    }
    at = start + 1;
    goto passRun;
  }
  // The compiled forms go on through the compiled commands that follow them while they can.
  compiledJump : {
    const int32_t next = CompiledJumpForm(*command, size);
    if (next < 0) goto handler;
    at = next;
    if (!formsWrite) PLAYER_FORM_DONE();
    if (!RunCompiledChain(*this, g, first, size, at, index, count)) return stop(index);
    PLAYER_NEXT_STEP();
  }
  compiledCalc:
    if (!formsWrite || !CompiledCalcForm(g, *command)) goto handler;
    if (!RunCompiledChain(*this, g, first, size, at, index, count)) return stop(index);
    PLAYER_NEXT_STEP();
  compiledBranch : {
    const int32_t next = CompiledBranchForm(*this, g.GameVariables, *command, size);
    if (next < 0) goto handler;
    at = next;
    if (!formsWrite) PLAYER_FORM_DONE();
    if (!RunCompiledChain(*this, g, first, size, at, index, count)) return stop(index);
    PLAYER_NEXT_STEP();
  }
#undef PLAYER_FORM_DONE
#undef PLAYER_NEXT_STEP
  pastEnd:
    // Every list ends with its end command; one that does not (or a jump past it) ends the
    // run here instead of reading past the list.
    screen.commandsThisFrame = count;
    g.CurrentLine = at;
    pc = at;
    EndRun();
    return true;
  handler:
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
