#include "interpreter/interpreter.h"

#include <algorithm>
#include <utility>

#include "game_globals.h"
#include "interpreter/command_plan.h"
#include "platform/inp.h"

Game_Interpreter::Game_Interpreter() = default;

Game_Interpreter::~Game_Interpreter() {
  if (textInput != 0) {
    // The typed text is lost; the target keeps the text put in front of it, as a
    // cancelled input does.
    G().GameScreen.textInputActive = 0;
    Inp_DeleteTextInput(textInput);
    G().TextInputResult = -1;
    textInput = 0;
    WriteString(textInputTarget, textInputText);
  }
  G().GameScreen.ForgetInterpreter(this);
  G().NetDownload.ForgetWaiter(this);
}

Game_Interpreter::Game_Interpreter(const Game_Interpreter& other) : Game_InterpreterState(other) {
  // The platform's input field has one owner; a copy never takes it.
  textInput = 0;
  TakeListFrom(other);
  AdoptChildren();
}

Game_Interpreter::Game_Interpreter(Game_Interpreter&& other) noexcept
    : Game_InterpreterState(std::move(other)) {
  TakeMovedSource(other);
}

Game_Interpreter& Game_Interpreter::operator=(const Game_Interpreter& other) {
  if (this != &other) *this = Game_Interpreter(other);
  return *this;
}

Game_Interpreter& Game_Interpreter::operator=(Game_Interpreter&& other) noexcept {
  if (this == &other) return *this;
  // The old state goes as a destroyed context would: its text input ends and nothing
  // outside keeps naming it.
  {
    Game_Interpreter old;
    old.textInput = std::exchange(textInput, 0);
    old.textInputTarget = textInputTarget;
    old.textInputText = std::move(textInputText);
  }
  G().GameScreen.ForgetInterpreter(this);
  G().NetDownload.ForgetWaiter(this);
  Game_InterpreterState::operator=(std::move(other));
  TakeMovedSource(other);
  return *this;
}

// After the plain state was moved: the source's own list, text-input field and every link
// that named the source are now this one's; the source is left idle.
void Game_Interpreter::TakeMovedSource(Game_Interpreter& other) {
  other.textInput = 0;
  other.branchStates.assign(kBranchStateCount, 0);
  TakeListFrom(other);
  other.DropCommands();
  AdoptChildren();
  Game_Screen& screen = G().GameScreen;
  if (screen.messageOwner == &other) screen.messageOwner = this;
  if (screen.choiceOwner == &other) screen.choiceOwner = this;
  if (screen.runningInterpreter == &other) screen.runningInterpreter = this;
  G().NetDownload.MoveWaiter(&other, this);
}

void Game_Interpreter::TakeListFrom(const Game_Interpreter& other) {
  listKind_ = other.listKind_;
  commonEventOwner_ = other.commonEventOwner_;
  commonEventIndex_ = other.commonEventIndex_;
  outsideList_ = other.outsideList_;
}

void Game_Interpreter::AdoptChildren() {
  for (Game_Interpreter& child : children) child.parent = this;
}

void Game_Interpreter::Reset(bool main, std::span<const Game_CommonEvent> commonEvents) {
  textInput = 0;
  callDepth = 0;
  isMain = main;
  if (isMain) {
    autoCommonEvents.clear();
    for (const Game_CommonEvent& event : commonEvents) {
      if ((event.trigger & 0x0F) == 1) autoCommonEvents.push_back(event);
    }
  }
  Clear();
}

void Game_Interpreter::Clear() {
  mapId = 0;
  eventId = -1;
  commonEventId = -1;
  waitMessage = false;
  waitAllMoves = false;
  waitKey = false;
  waitFrames = 0;
  DropCommands();
  children.clear();
  std::fill(branchStates.begin(), branchStates.begin() + kClearedBranchStates, 0);
  loopIndents.clear();
  loopCounters.clear();
  keyCode = 0;
  padCode = 0;
  returnVariable = 0;
  returnSlot = 0;
}

void Game_Interpreter::EndRun() {
  DropCommands();
  pc = -1;
  loopIndents.clear();
  loopCounters.clear();
  if (G().GameScreen.resetPending) return;
  if (!isMain || callDepth != 0) return;
  InterpreterMapLink* map = InterpreterServices().mapLink;
  if (!map || eventId < 0 || !map->HasMapEvent(eventId)) return;
  if (map->TurnedToPlayer(eventId)) {
    map->ClearTurnedToPlayer(eventId);
    Game_CharacterRef event{Game_CharacterRef::Kind::MapEvent, eventId};
    int32_t before = map->DirectionBeforeTurn(eventId);
    if (!map->DirectionFixed(event) && before != 0) map->SetDirection(event, before);
  }
  eventId = -1;
}

bool Game_Interpreter::SkipToSameIndent() {
  const std::vector<Game_EventCommand>* running = commands();
  if (!running || pc < 0 || static_cast<size_t>(pc) >= running->size()) return true;
  // A malformed list without a later command of this indent leaves pc on its last
  // command, the end of the list, so the run ends there.
  pc = PlanAt(*running, pc).next - 1;
  return true;
}

std::optional<Game_CharacterRef> Game_Interpreter::FindCharacter(int32_t reference) {
  int32_t value = ReadNumber(reference);
  InterpreterMapLink* map = InterpreterServices().mapLink;
  if (!map || value <= -8) return std::nullopt;
  if (value == -2) return Game_CharacterRef{Game_CharacterRef::Kind::PartyMember, 0};
  if (value <= -3) return Game_CharacterRef{Game_CharacterRef::Kind::PartyMember, -2 - value};
  int32_t event = value == -1 ? eventId : value;
  if (event < 0 || !map->HasMapEvent(event)) return std::nullopt;
  return Game_CharacterRef{Game_CharacterRef::Kind::MapEvent, event};
}

void Game_Interpreter::RunOwnCopy(std::vector<Game_EventCommand> list) {
  ownCommands = std::move(list);
  DropCommands();
  listKind_ = ListKind::Own;
  pc = 0;
}

void Game_Interpreter::RunCommonEventList(const std::vector<Game_CommonEvent>& owner,
                                          int32_t index) {
  DropCommands();
  listKind_ = ListKind::CommonEvent;
  commonEventOwner_ = &owner;
  commonEventIndex_ = index;
  pc = 0;
}

void Game_Interpreter::RunInPlace(const std::vector<Game_EventCommand>& list) {
  DropCommands();
  listKind_ = ListKind::Outside;
  outsideList_ = &list;
  pc = 0;
}

void Game_Interpreter::DropCommands() {
  listKind_ = ListKind::None;
  commonEventOwner_ = nullptr;
  commonEventIndex_ = -1;
  outsideList_ = nullptr;
  currentCommandIndex = -1;
}

Game_Interpreter& Game_Interpreter::AddChild() {
  children.emplace_back();
  AdoptChildren();  // the list may have moved
  Game_Interpreter& child = children.back();
  child.callDepth = callDepth + 1;
  child.isParallel = isParallel;
  return child;
}
