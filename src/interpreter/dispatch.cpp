// The dispatcher: runs the commands of one context from its program counter until one of
// them yields, asks to be run again next frame, or the frame's shared budget is spent.
#include <bitset>
#include <string>

#include "interpreter/command_table.h"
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

bool Game_Interpreter::ExecuteCommands() {
  Game_Globals& g = G();
  Game_Screen& screen = g.GameScreen;
  pc -= 1;
  if (screen.commandsThisFrame >= kCommandBudget) return true;
  for (;;) {
    if (screen.resetPending) return true;
    ++pc;
    g.CurrentLine = pc;
    const std::vector<Game_EventCommand>* list = commands();
    if (!list || pc < 0 || static_cast<size_t>(pc) >= list->size()) {
      // Every list ends with its end command; one that does not (or a jump past it) ends
      // the run here instead of reading past the list.
      EndRun();
      return true;
    }
    currentCommandIndex = pc;
    const Game_EventCommand& command = (*list)[static_cast<size_t>(pc)];
    if (const Game_CommandEntry* entry = FindCommandEntry(command.Code())) {
      if (command.args.size() < entry->minArgs) NoticeShortCommand(*entry);
      if (!entry->handler) {
        NoticeMissingHandler(*entry);
      } else {
        // After a handler whose row says yield or result, nothing of this context is
        // touched: a load may have replaced it.
        bool result = (this->*entry->handler)();
        if (entry->outcome == Game_CommandOutcome::Yield) return true;
        if (entry->outcome == Game_CommandOutcome::Result) return result;
      }
    }
    if (++screen.commandsThisFrame >= kCommandBudget) return true;
  }
}
