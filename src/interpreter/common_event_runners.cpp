#include "interpreter/common_event_runners.h"

#include "game_globals.h"
#include "interpreter/variable_math.h"

namespace {

constexpr int32_t kRelativeSelfFirst = 1600000;
constexpr int32_t kRelativeSelfLast = 1699999;
constexpr int32_t kCommonSelfIdBase = 15000000;

// The runner whose context is running its frame, and whether a refresh asked meanwhile to
// stop it: its context must outlive its own Update, so it goes right after.
const Game_CommonEventRunner* updatingRunner = nullptr;
bool stopUpdatingRunner = false;

const Game_CommonEvent* FindCommonEvent(int32_t index) {
  const std::vector<Game_CommonEvent>& list = G().CommonEvents;
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  return &list[static_cast<size_t>(index)];
}

}  // namespace

int32_t CommonEventConditionId(const Game_CommonEvent& event) {
  const int32_t v = event.conditionVariable;
  if (v < kRelativeSelfFirst || v > kRelativeSelfLast) return v;
  return static_cast<int32_t>(kCommonSelfIdBase + int64_t{event.id} * 100 + v % 100);
}

bool CommonEventConditionHolds(const Game_CommonEvent& event) {
  const int32_t value = G().GameVariables.GetNumber(CommonEventConditionId(event));
  return varmath::CompareNumbers(event.trigger >> 4, value, event.conditionValue);
}

void Game_CommonEventRunner::Refresh() {
  const Game_CommonEvent* event = FindCommonEvent(commonEventIndex);
  const int32_t kind = event ? event->trigger & 0x0F : 0;
  const bool holds = kind == 3 || (kind == 2 && CommonEventConditionHolds(*event));
  if (!holds) {
    if (this == updatingRunner) {
      stopUpdatingRunner = true;
    } else {
      contexts.clear();
    }
    return;
  }
  if (this == updatingRunner) stopUpdatingRunner = false;
  if (!contexts.empty()) return;
  Game_Interpreter& context = contexts.emplace_back();
  context.textInput = 0;
  context.callDepth = 0;
  context.isMain = false;
  context.Clear();
  context.isParallel = 1;
}

void BuildCommonEventRunners(std::vector<Game_CommonEventRunner>& runners) {
  if (!runners.empty()) return;
  const std::vector<Game_CommonEvent>& list = G().CommonEvents;
  for (size_t i = 0; i < list.size(); ++i) {
    const int32_t kind = list[i].trigger & 0x0F;
    if (kind != 2 && kind != 3) continue;
    Game_CommonEventRunner runner;
    runner.commonEventIndex = static_cast<int32_t>(i);
    runner.Refresh();
    runners.push_back(std::move(runner));
  }
}

void UpdateParallelCommonEvents() {
  Game_Globals& g = G();
  // By index: the list is looked up again after every runner, since a load replaces it.
  for (size_t i = 0; i < g.GameMap.parallelCommonEvents.size(); ++i) {
    Game_CommonEventRunner& runner = g.GameMap.parallelCommonEvents[i];
    if (runner.contexts.empty()) continue;
    Game_Interpreter& context = runner.contexts.front();
    if (!context.commands()) {
      context.Clear();
      context.mapId = g.GameMap.mapId;
      context.RunCommonEventList(g.CommonEvents, runner.commonEventIndex);
      context.eventId = -1;
      context.commonEventId = runner.commonEventIndex;
    }
    updatingRunner = &runner;
    stopUpdatingRunner = false;
    context.Update();
    updatingRunner = nullptr;
    // A load replaced the map with its runners; nothing of the old ones may be touched.
    if (g.InterpreterAbort) return;
    if (stopUpdatingRunner) {
      stopUpdatingRunner = false;
      runner.contexts.clear();
    }
  }
}
