// Event commands that move characters: the transfer (130) of the player or of any character,
// a move route given by command (201) and the erase of a map event (173).
#include <cstdint>
#include <optional>

#include "catalogue/catalogue.h"
#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/event_location.h"
#include "interpreter/interpreter.h"
#include "map/game_character.h"
#include "map/map_interpreter_link.h"
#include "presentation/screen_transition.h"

namespace {

// Transfer (130): args[1] values with a meaning of their own, as stored.
constexpr int32_t kTransferPlayer = -1;
constexpr int32_t kTransferThisEvent = -2;
constexpr int32_t kTransferRegistered = -10001;
// A read target at or below this moves nobody.
constexpr int32_t kTransferNobody = -1000;
// The character reference of this event.
constexpr int32_t kThisEvent = -1;
constexpr int32_t kPlayerReference = -2;
// The map argument that means the current map.
constexpr int32_t kCurrentMap = -1;
// Registered positions: system-database type 7, items 0 (map), 1 (x) and 2 (y) in tiles.
constexpr int32_t kRegisteredType = 7;

constexpr int32_t kHalfTiles = 0x1;  // option word: positions in half tiles

// Transitions of a transfer: 1 a crossfade from the captured screen, 2 two-phase.
int32_t TransitionMode(int32_t option) {
  return (option >> 4) & 0xF;
}

// A position argument in the unit of the option word: tiles are stored as two half tiles.
int32_t HalfTiles(int32_t value, bool halfTiles) {
  return SaturateToInt32(int64_t{value} * (halfTiles ? 1 : 2));
}

// The request for the second half is set only together with a transition that starts: a
// request without a running transition would hide the scene until some later transition.
void StartTransferTransition(int32_t mode) {
  Game_Screen& screen = G().GameScreen;
  if ((mode != 1 && mode != 2) || screen.messageShowing || screen.transitionActive) return;
  if (mode == 2) screen.transitionStartRequest = true;
  CaptureTransitionScreen();
  StartCapturedTransition();
}

// Move commands whose first argument names the variable they write.
bool WritesVariable(int32_t code) {
  return code == 28 || code == 55;
}

// Route option byte 5, bit 2: the context waits until the route has ended.
constexpr uint8_t kRouteWaitFlag = 0x04;
// Game-data version from which route arguments are read when the command runs.
constexpr int32_t kRouteArgumentsReadFrom = 230;

}  // namespace

bool Game_Interpreter::CmdTransfer() {
  const Game_EventCommand& command = *currentCommand();
  Game_Globals& g = G();
  const int32_t target = CommandArg(command, 1);
  const int32_t option = CommandArg(command, 5);
  const bool halfTiles = (option & kHalfTiles) != 0;

  bool player = target == kTransferPlayer;
  bool playerByValue = false;
  int32_t reference = kThisEvent;
  if (!player && target != kTransferThisEvent && target != kTransferRegistered) {
    const int32_t value = ReadNumber(target);
    if (value <= kTransferNobody) return true;
    if (value == kPlayerReference) {
      player = playerByValue = true;
    } else {
      reference = value;
    }
  }

  if (player || target == kTransferRegistered) {
    Game_Screen& screen = g.GameScreen;
    if (screen.transferPending || screen.transitionActive) return false;
    screen.transferPending = true;
    if (player) {
      int32_t mapId = g.GameMap.mapId;
      if (!playerByValue) {
        const int32_t read = ReadNumber(CommandArg(command, 4));
        if (read != kCurrentMap) mapId = read;
      }
      screen.transferMap = mapId;
      screen.transferX = HalfTiles(ReadNumber(CommandArg(command, 2)), halfTiles);
      screen.transferY = HalfTiles(ReadNumber(CommandArg(command, 3)), halfTiles);
    } else {
      // Each cell is read again: a registered position may hold variable IDs.
      const int32_t n = ReadNumber(CommandArg(command, 2));
      Game_Database& db = g.SystemDatabase;
      screen.transferMap = ReadNumber(db.GetNumber(kRegisteredType, n, 0));
      screen.transferX = HalfTiles(ReadNumber(db.GetNumber(kRegisteredType, n, 1)), false);
      screen.transferY = HalfTiles(ReadNumber(db.GetNumber(kRegisteredType, n, 2)), false);
    }
    screen.transferDirection = g.GamePlayer.direction;
    waitFrames = 1;
  } else {
    // FindCharacter reads the reference once more: a value read from a variable is read
    // twice.
    const std::optional<Game_CharacterRef> who = FindCharacter(reference);
    Game_Character* character = who ? CharacterOf(*who) : nullptr;
    if (!character) return true;
    const int32_t x = ReadNumber(CommandArg(command, 2));
    const int32_t y = ReadNumber(CommandArg(command, 3));
    character->MoveTo(x, y, halfTiles ? 1 : 0);
  }
  StartTransferTransition(TransitionMode(option));
  return true;
}

bool Game_Interpreter::CmdSpecifyMovement() {
  const Game_EventCommand& command = *currentCommand();
  const int32_t target = CommandArg(command, 1);
  const std::optional<Game_CharacterRef> who = FindCharacter(target);
  Game_Character* character = who ? CharacterOf(*who) : nullptr;
  if (!character) return true;
  if (who->kind == Game_CharacterRef::Kind::MapEvent) character->Refresh(1);

  Game_MoveRoute route = command.moveRoutes.empty() ? Game_MoveRoute() : command.moveRoutes[0];
  if (route.options[5] & kRouteWaitFlag) moveWaitTarget = target;
  if (GameDataVersion() >= kRouteArgumentsReadFrom) {
    // The route's own self variables are those of the moved character (a party member has
    // none: its negative ID makes them read 0).
    const int32_t ownEventId = eventId;
    eventId = character->id;
    for (Game_MoveCommand& move : route.commands) {
      const bool writes = WritesVariable(move.code);
      for (size_t i = 0; i < move.args.size(); ++i) {
        if (writes && i == 0) continue;
        int32_t value = ReadNumber(move.args[i]);
        if (writes) value = ReadNumber(value);
        move.args[i] = value;
      }
    }
    eventId = ownEventId;
  }

  if (character->savedRoute.commands.empty()) {
    character->savedRoute = character->moveRoute;
    character->savedRouteIndex = character->routeIndex;
  }
  character->moveRoute = std::move(route);
  character->tempRouteActive = 1;
  character->routeIndex = 0;
  character->routeWait = 0;
  character->RunMoveRoute();
  if (G().GameSystem.routeNoWait != 0) character->RunMoveRoute();
  return true;
}

bool Game_Interpreter::CmdEraseEvent() {
  const Game_EventCommand& command = *currentCommand();
  Game_Globals& g = G();
  Game_Map& map = g.GameMap;
  const int32_t stored = CommandArg(command, 1);

  // The event starts to fade from its present opacity; a fade of 0 hides it at once. The
  // fade argument is read twice when it is not negative (a random number draws twice).
  const auto erase = [&](int32_t id) {
    const int32_t index = map.mapData.FindEvent(id);
    if (index < 0 || static_cast<size_t>(index) >= map.events.size()) return;
    Game_Event& event = map.events[static_cast<size_t>(index)];
    const int32_t fadeArgument = CommandArg(command, 2);
    const int32_t fade = ReadNumber(fadeArgument) >= 0 ? ReadNumber(fadeArgument) : 0;
    event.StartErase(fade);
    if (fade == 0) event.opacity = 0;
  };

  if (stored >= 0) {
    erase(ReadNumber(stored));
  } else if (eventId >= 0) {
    if (mapId == map.mapId) erase(eventId);
    EndRun();
    if (isMain && callDepth == 0) StartTriggeredEvent();
    return false;
  } else if (commonEventId >= 0) {
    // Reported once: the command then gives way to the next one, as an erase does.
    ReportError(LookupMessageUtf8("【エラー】イベントの一時消去：コモンイベントを一時消去するこ"
                                  "とはできません。"),
                FormatEventLocation(), "");
  }
  // The next command runs in the next frame.
  ++pc;
  return false;
}
