// Game_Event: a map event as the current map holds it: a character made from its
// definition in the map file, with the page its conditions choose, that page's trigger and
// commands, a start request that the idle main interpreter takes, an erase fade and, for a
// parallel page, its own interpreter context.
//
// Triggers: 0 action key, 1 automatic, 2 parallel, 3 player touch, 4 event touch.
#pragma once

#include <cstdint>
#include <vector>

#include "data/event_page.h"
#include "data/map_data.h"
#include "interpreter/interpreter.h"
#include "map/game_character.h"

class Game_Event : public Game_Character {
 public:
  // What a grown event vector holds: map id -1 and a default definition.
  Game_Event() = default;
  // Stands on the definition's tile (half a tile up or left by the first page's option
  // bits 6 and 7), then chooses its page.
  Game_Event(int32_t mapId, Game_MapEventData definition);

  // 0 chooses the page again (pages last to first); 1 applies only the appearance of the
  // page the conditions choose, keeping trigger and commands.
  void Refresh(int32_t appearanceOnly) override;
  // One frame: erase fade, movement, autonomous movement, triggers, parallel page.
  void Update();
  // The per-frame start test of event-touch and automatic triggers.
  void CheckTriggers();
  // The event-touch test of a step of this event toward cell (x, y).
  void CheckContactAfterStep(int32_t tx, int32_t ty);
  // Events the player touches by standing in them: no graphic or through, on a cell that
  // can be stood on.
  bool CanTouchByOverlap() const;

  // The steps of Game_Character with the contact test of the target cell first.
  void StepDown(bool turnFirst);
  void StepLeft(bool turnFirst);
  void StepRight(bool turnFirst);
  void StepUp(bool turnFirst);
  void StepDownLeft(bool turnFirst);
  void StepDownRight(bool turnFirst);
  void StepUpLeft(bool turnFirst);
  void StepUpRight(bool turnFirst);
  void EventStep(int32_t d, bool turnFirst);
  // The event variants of page routes and autonomous movement.
  void StepRandom();
  void StepTowardPlayer();
  void StepForward();
  // One frame of the page's route (move type 1).
  void RunPageRoute();

  // The contact ranges across and along y of the chosen page (0 without page or bytes).
  int32_t RangeX() const;
  int32_t RangeY() const;
  // Whether the command list holds a command to run (beyond the end command).
  bool HasCommands() const;
  // startRequested := 1 when there are commands and no erase fade runs.
  void RequestStart();
  // Starts the erase fade from the current opacity over `frames` (0 counts as 1).
  void StartErase(int32_t frames);

  int32_t mapId = -1;
  std::vector<Game_Interpreter> pageInterpreter;
  int32_t pageIndex = -1;
  int32_t appliedPageIndex = -1;
  Game_EventPage page;
  int32_t trigger = 0;
  uint8_t startRequested = 0;
  Game_MapEventData definition;
  std::vector<Game_EventCommand> commands;
  int32_t eraseRemaining = -1;
  int32_t eraseDuration = -1;
  int32_t eraseOpacity = 255;

 private:
  // The contact test at (ex, ey) with c' by the event's own allowance.
  bool ContactAt(int32_t ex, int32_t ey) const;
  void ApplyAppearance(int32_t a);
  void AutonomousMove();
  void WrapOnLoopingMap();
  void RunParallelPage();
};
