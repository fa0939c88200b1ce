// Game_Interpreter: one execution context of event commands: the command list being run and
// its program counter, the map, map event and common event it runs for, its waits, the
// branch state of every indent level, its loop stacks and the contexts of events it called.
// The main context belongs to the system state; every parallel common event, every map event
// with a parallel page and every called event has its own.
//
// Ownership: a context owns its children, its own command copy, its loop stacks and its
// text. The list it runs is its own copy, a common event's list run in place (named by the
// common-event list and an index, so appending common events never leaves it dangling) or
// another list run in place (a parallel page's), which must outlive the run. Copying or
// moving a context keeps it on the copy's own list when it ran the source's, and re-points
// every child's `parent` to the copy, so no link names the source.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/common_event.h"
#include "data/event_command.h"
#include "interpreter/interpreter_services.h"

inline constexpr int kBranchStateCount = 500;
// Entries of branchStates that Clear and a new run reset; deeper ones keep what a branch
// last stored (a branch always stores before its markers read).
inline constexpr int kClearedBranchStates = 50;
inline constexpr int32_t kNoMoveWait = -1000;

class Game_Interpreter;

// The plain state of a context, copied and moved member by member; Game_Interpreter adds
// what a copy or move must fix up (the list it runs, its children's parent links, the
// platform's text-input field and the screen's references to it).
struct Game_InterpreterState {
  bool isMain = false;
  int32_t callDepth = 0;
  int32_t pc = 0;
  bool waitMessage = false;
  bool waitAllMoves = false;
  bool waitKey = false;
  int32_t mapId = 0;
  int32_t eventId = -1;
  int32_t commonEventId = -1;
  int32_t waitFrames = 0;
  std::vector<Game_Interpreter> children;
  Game_Interpreter* parent = nullptr;
  std::vector<int32_t> branchStates = std::vector<int32_t>(kBranchStateCount, 0);
  std::vector<Game_EventCommand> ownCommands;
  std::vector<Game_CommonEvent> autoCommonEvents;  // main context only
  std::vector<int32_t> loopIndents;
  std::vector<int32_t> loopCounters;
  bool advanceAfterMessage = true;
  int32_t keyCode = 0;
  int32_t padCode = 0;
  int32_t textInput = 0;  // handle of an open text-input field; 0 none
  int32_t textInputTarget = 0;
  std::string textInputText;
  int32_t textInputNoCancel = 0;
  int32_t keyInputOption = 0;
  int32_t waitDownload = 0;
  int32_t moveWaitTarget = kNoMoveWait;
  int32_t currentCommandIndex = -1;  // set by the dispatcher before each command
  int32_t returnVariable = 0;
  int32_t returnSlot = 0;
  int32_t isParallel = 0;
  bool waitScroll = false;
};

class Game_Interpreter : public Game_InterpreterState {
  enum class ListKind : uint8_t { None, Own, CommonEvent, Outside };

 public:
  Game_Interpreter();
  ~Game_Interpreter();
  Game_Interpreter(const Game_Interpreter& other);
  Game_Interpreter(Game_Interpreter&& other) noexcept;
  Game_Interpreter& operator=(const Game_Interpreter& other);
  Game_Interpreter& operator=(Game_Interpreter&& other) noexcept;

  // Main flag stored, call depth 0, no text input; the main context takes a copy of every
  // common event of trigger kind 1 (automatic) from `commonEvents`, in list order; then
  // Clear.
  void Reset(bool main, std::span<const Game_CommonEvent> commonEvents = {});
  // Ids -1 (map 0), no waits, no list, no children, branch states 0..49 zero, loop stacks
  // empty, key codes and return links 0. Leaves pc, callDepth, isMain, the text input,
  // advanceAfterMessage, moveWaitTarget, waitScroll and isParallel.
  void Clear();
  // The run is over: no list, pc -1, loop stacks empty; unless a reset is pending, the main
  // context at depth 0 gives the map event it ran back the direction it had before it
  // turned to the player, and forgets the event. Other contexts keep eventId.
  void EndRun();
  // Moves pc to the last command before the next one of the current command's indent, so
  // that the dispatcher's next step runs that one. Without such a command pc stays inside
  // the list, on its end command. Returns true.
  bool SkipToSameIndent();
  // The main context lets go of what it waits on when its run is abandoned from outside (a
  // game loaded over it, data reloaded): with a message wait the windows close and the
  // branches below the waiting command are left (state -100); a transition that holds the
  // screen (a waiting or two-phase one) ends, the transition wait setting kept. The caller
  // then drops the run (Clear). Other contexts are left alone.
  void AbandonRun();
  // Resolves a character reference (read through ReadNumber first): -1 this event, -2 the
  // player, -3..-7 followers 1..5, 0 and up a map event of the current map, else none.
  std::optional<Game_CharacterRef> FindCharacter(int32_t reference);

  // Variable access with the context's relative IDs rewritten: 1,100,000.. this event's
  // self variables, 1,600,000.. this common event's self slots, 9,190,000.. this event's
  // information; map-event self variables are taken on the map the run started on (a common
  // event of data version 317 or later: the current map). Writes are logged for watched IDs
  // while the debug window is open.
  int32_t ReadNumber(int32_t id);
  std::string ReadString(int32_t id);
  void WriteNumber(int32_t id, int32_t value);
  void WriteString(int32_t id, const std::string& text);

  // The list being run, resolved now; null while the context is idle (or when the common
  // event it ran no longer exists).
  const std::vector<Game_EventCommand>* commands() const {
    switch (listKind_) {
      case ListKind::Own:
        return &ownCommands;
      case ListKind::CommonEvent:
        if (commonEventIndex_ < 0 ||
            static_cast<size_t>(commonEventIndex_) >= commonEventOwner_->size()) {
          return nullptr;
        }
        return &(*commonEventOwner_)[static_cast<size_t>(commonEventIndex_)].commands;
      case ListKind::Outside:
        return outsideList_;
      case ListKind::None:
        break;
    }
    return nullptr;
  }
  // Start a list at pc 0: a copy kept in ownCommands; common event `index` of `owner`, run
  // in place; or any other list run in place (it must outlive the run).
  void RunOwnCopy(std::vector<Game_EventCommand> list);
  void RunCommonEventList(const std::vector<Game_CommonEvent>& owner, int32_t index);
  void RunInPlace(const std::vector<Game_EventCommand>& list);
  // No list: the context is idle.
  void DropCommands();
  // The command being executed (currentCommandIndex), or null.
  const Game_EventCommand* currentCommand() const { return CommandAt(currentCommandIndex); }
  // Appends a child context (the called event runs in the first one) and links it.
  Game_Interpreter& AddChild();
  // The command at pc, or null when idle or pc lies outside the list.
  const Game_EventCommand* CommandAt(int32_t index) const {
    const std::vector<Game_EventCommand>* running = commands();
    if (!running || index < 0 || static_cast<size_t>(index) >= running->size()) return nullptr;
    return &(*running)[static_cast<size_t>(index)];
  }

  // The frame update, the dispatcher and the event-command handlers.
#include "interpreter/interpreter_commands.inc"

 private:
  ListKind listKind_ = ListKind::None;
  const std::vector<Game_CommonEvent>* commonEventOwner_ = nullptr;
  int32_t commonEventIndex_ = -1;
  const std::vector<Game_EventCommand>* outsideList_ = nullptr;

  int32_t RewriteNumberId(int32_t id) const;
  int32_t RewriteTextId(int32_t id) const;
  int32_t PinnedMap() const;
  void WatchWrite(int32_t id, const std::string& valueText, bool isText) const;
  void TakeListFrom(const Game_Interpreter& other);
  void AdoptChildren();
  void TakeMovedSource(Game_Interpreter& other);
};
