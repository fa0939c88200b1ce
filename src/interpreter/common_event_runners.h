// Common events that start by themselves: the parallel ones (trigger kinds 2 and 3), each
// run in a context of its own held by a Game_CommonEventRunner of the current map, and the
// condition test that the automatic ones (kind 1) share with them.
//
// A runner runs its common event's list in place in CommonEvents (named by index, so the
// list may grow while it runs). Its context exists while the trigger holds: kind 3 always,
// kind 2 while the condition variable compares true; a runner whose condition stops holding
// loses its context at once, in the middle of a wait if need be, and starts again from the
// first command when it holds again.
#pragma once

#include <cstdint>
#include <vector>

#include "data/common_event.h"
#include "interpreter/interpreter.h"

struct Game_CommonEventRunner {
  int32_t commonEventIndex = -1;
  // Zero or one context.
  std::vector<Game_Interpreter> contexts;

  // Creates the context when the trigger holds and none exists (idle, parallel flag set);
  // destroys it when the trigger does not hold. A common event that no longer exists does
  // not hold.
  void Refresh();
};

// Whether the run condition of `event` holds: its condition variable (1,600,000..1,699,999
// being its own self slot) compared with its comparison value by the high four bits of the
// trigger byte: 0 >, 1 >=, 2 ==, 3 <=, 4 <, 5 !=, 6 (value AND comparison) == comparison;
// 7..15 never hold.
bool CommonEventConditionHolds(const Game_CommonEvent& event);

// The condition variable of `event` as an absolute variable ID: its own self slots, written
// 1,600,000 + n, become 15,000,000 + id x 100 + n mod 100; any other ID stays.
int32_t CommonEventConditionId(const Game_CommonEvent& event);

// One frame of every parallel common event of the current map, in list order: a runner
// without a context is passed over; an idle context is cleared and started again at the
// first command of its common event; then the context runs one frame. Called once per frame
// by the frame update, after the main context.
void UpdateParallelCommonEvents();

// Builds the runner list of GameMap when it is empty: one runner per common event of
// trigger kind 2 or 3, in list order, each refreshed before it is appended.
void BuildCommonEventRunners(std::vector<Game_CommonEventRunner>& runners);
