// The events that the idle main context starts by itself, and command 211, which reserves a
// common event for it or asks a map event to start.
#include <algorithm>

#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/command_plan.h"
#include "interpreter/common_event_runners.h"
#include "interpreter/event_location.h"
#include "interpreter/interpreter.h"
#include "interpreter/message_format.h"

namespace {

constexpr int32_t kReserveAbsoluteFirst = 500000;
constexpr int32_t kReserveAbsoluteLast = 599999;
constexpr int32_t kReserveRelativeFirst = 600000;
constexpr int32_t kReserveRelativeSelf = 600100;

// A start runs a copy of its list, on the current map, from the first command.
void StartCopy(Game_Interpreter& context, const std::vector<Game_EventCommand>& list,
               int32_t eventId, int32_t commonEventId) {
  // Copied before Clear: the list may be one of this context's own.
  PrepareBeforeCopy(list);
  std::vector<Game_EventCommand> copy = list;
  context.Clear();
  context.RunOwnCopy(std::move(copy));
  context.mapId = G().GameMap.mapId;
  context.eventId = eventId;
  context.commonEventId = commonEventId;
}

bool StartReservedCommonEvent(Game_Interpreter& context) {
  Game_Globals& g = G();
  const int32_t r = g.GameScreen.reservedCommonEvent;
  if (r < 0) return false;
  g.GameScreen.reservedCommonEvent = -1;
  // A reservation past the list (set by a save or by older data) is dropped.
  if (static_cast<size_t>(r) >= g.CommonEvents.size()) return false;
  StartCopy(context, g.CommonEvents[static_cast<size_t>(r)].commands, context.eventId, r);
  return true;
}

bool StartMapEvent(Game_Interpreter& context) {
  for (Game_Event& e : G().GameMap.events) {
    if (!e.startRequested || e.eraseDuration != -1) continue;
    // An automatic event keeps its request: it starts again whenever the context is idle,
    // as long as its page stays.
    if (e.trigger != 1) {
      e.startRequested = 0;
      if (!e.facedPlayer) {
        e.savedDirection = e.direction;
        e.FaceTowardPlayer();
        e.facedPlayer = 1;
      }
    }
    StartCopy(context, e.commands, e.id, -1);
    return true;
  }
  return false;
}

bool StartAutomaticCommonEvent(Game_Interpreter& context) {
  for (const Game_CommonEvent& event : context.autoCommonEvents) {
    if (!CommonEventConditionHolds(event)) continue;
    StartCopy(context, event.commands, -1, event.id);
    return true;
  }
  return false;
}

[[gnu::noinline]] void ReportMissingReservation(int32_t index) {
  if (!G().TestPlayMode) return;
  ReportError(LookupMessageUtf8("【テストプレイ専用エラー】") +
                  FormatMessage("存在しないコモンEv%dを呼び出そうとしました", index),
              "", FormatEventLocation());
}

}  // namespace

void Game_Interpreter::StartTriggeredEvent() {
  Game_Globals& g = G();
  if (g.GameMap.refreshRequested) g.GameMap.RefreshEvents();
  if (StartReservedCommonEvent(*this)) return;
  if (StartMapEvent(*this)) return;
  StartAutomaticCommonEvent(*this);
}

bool Game_Interpreter::CmdReserveEvent() {
  const Game_EventCommand* command = currentCommand();
  if (!command) return true;
  Game_Globals& g = G();
  const int32_t n = ReadNumber(CommandArg(*command, 1));
  const int64_t count = static_cast<int64_t>(g.CommonEvents.size());
  if (n >= kReserveAbsoluteFirst && n <= kReserveAbsoluteLast) {
    const int32_t r = n - kReserveAbsoluteFirst;
    if (r < count) {
      g.GameScreen.reservedCommonEvent = r;
    } else {
      ReportMissingReservation(r);
    }
    return true;
  }
  if (n >= kReserveRelativeFirst) {
    // Without common events there is nothing to clamp into.
    if (count == 0) return true;
    const int64_t r = int64_t{commonEventId} + (int64_t{n} - kReserveRelativeSelf);
    g.GameScreen.reservedCommonEvent = static_cast<int32_t>(std::clamp<int64_t>(r, 0, count - 1));
    return true;
  }
  Game_Map& map = g.GameMap;
  const int32_t index = map.mapData.FindEvent(n);
  if (index < 0 || static_cast<size_t>(index) >= map.events.size()) return true;
  Game_Event& event = map.events[static_cast<size_t>(index)];
  const int32_t pageValue = ReadNumber(CommandArg(*command, 2));
  const int64_t pages = static_cast<int64_t>(event.definition.pages.size());
  if (pages > pageValue && event.HasCommands() && event.eraseDuration == -1) {
    event.startRequested = 1;
  }
  return true;
}
