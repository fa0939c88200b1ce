// Map events: page choice, triggers, contact tests, the erase fade, the start by the main
// context and autonomous movement.
#include <gtest/gtest.h>

#include "interpreter/interpreter.h"
#include "map_events_fixture.h"

namespace {

using Events = MapEventsTest;

constexpr uint8_t kThrough = 0x08;
constexpr uint8_t kHalfCell = 0x20;

// A page that holds when literal `a` equals literal `b`.
Game_EventPage When(Game_EventPage p, int32_t a, int32_t b) {
  p.conditionOps[0] = 0x21;
  p.conditionIds[0] = a;
  p.conditionValues[0] = b;
  return p;
}

// A page that holds when self variable 0 of its event is 1.
Game_EventPage WhenSelf0(Game_EventPage p) {
  return When(std::move(p), 1000000, 1);
}

}  // namespace

TEST_F(Events, PagesAreChosenFromTheLast) {
  Game_Event& e = AddEvent(1, 2, 2,
                           {When(Page("p0.png", 0), 5, 5), When(Page("p1.png", 3), 5, 6),
                            When(Page("p2.png", 1), 7, 7)});
  EXPECT_EQ(e.pageIndex, 2);
  EXPECT_EQ(e.graphicName, "p2.png");
  EXPECT_EQ(e.trigger, 1);
  Game_Event& none = AddEvent(2, 3, 3, {When(Page("x.png", 0), 1, 2)});
  EXPECT_EQ(none.pageIndex, -1);
  EXPECT_TRUE(none.graphicName.empty());
  EXPECT_EQ(none.through, 1);
}

TEST_F(Events, AppearanceOnlyRefreshKeepsTriggerAndCommands) {
  Game_Event& e = AddEvent(1, 2, 2, {Page("a.png", 0), WhenSelf0(Page("b.png", 3, kThrough))});
  ASSERT_EQ(e.pageIndex, 0);
  G().GameVariables.SetNumber(1000000 + 10 * 1, 1);
  e.StartErase(30);
  e.Refresh(1);
  EXPECT_EQ(e.graphicName, "b.png");
  EXPECT_EQ(e.through, 1);
  EXPECT_EQ(e.trigger, 0);
  EXPECT_EQ(e.pageIndex, 0);
  EXPECT_EQ(e.appliedPageIndex, 1);
  EXPECT_EQ(e.eraseDuration, -1);  // the new appearance cancelled the fade
  e.Refresh(0);
  EXPECT_EQ(e.trigger, 3);
  EXPECT_EQ(e.pageIndex, 1);
}

TEST_F(Events, EraseFadeEndsErased) {
  Game_Event& e = AddEvent(1, 2, 2, {Page("a.png", 0)});
  e.StartErase(4);
  std::vector<int> opacities;
  for (int i = 0; i < 5; ++i) {
    e.Update();
    opacities.push_back(e.opacity);
  }
  EXPECT_EQ(opacities, (std::vector<int>{191, 127, 63, 0, 0}));
  EXPECT_EQ(e.erased, 1);
  EXPECT_EQ(e.pageIndex, -1);
  EXPECT_TRUE(e.graphicName.empty());
}

TEST_F(Events, AutomaticStartsOnlyWithCommands) {
  Game_Event& empty = AddEvent(1, 2, 2, {Page("", 1, 0, false)});
  Game_Event& full = AddEvent(2, 4, 2, {Page("", 1)});
  EXPECT_EQ(empty.startRequested, 0);
  EXPECT_EQ(full.startRequested, 1);
  full.startRequested = 0;
  map().Update();
  EXPECT_EQ(empty.startRequested, 0);
  EXPECT_EQ(full.startRequested, 1);
  // The main context takes it and leaves the request: it runs again when idle.
  Game_Interpreter& main = G().GameSystem.MainInterpreter;
  StartTriggeredEvent(main);
  ASSERT_NE(main.commands(), nullptr);
  EXPECT_EQ(main.eventId, 2);
  EXPECT_EQ(full.startRequested, 1);
  EXPECT_EQ(full.facedPlayer, 0);
}

TEST_F(Events, EventTouchThroughByOverlapSolidByBump) {
  PlacePlayer(5, 4);
  Game_Event& through = AddEvent(1, 3, 2, {Page("a.png", 4, kThrough)});  // cell (6, 4)
  EXPECT_EQ(through.startRequested, 1);  // taken with the page already
  through.startRequested = 0;
  PlacePlayer(3, 4);
  through.Update();
  EXPECT_EQ(through.startRequested, 0);
  PlacePlayer(7, 4);
  through.Update();
  EXPECT_EQ(through.startRequested, 1);

  MakeMap(8, 8);
  PlacePlayer(5, 4);
  Game_Event& solid = AddEvent(1, 3, 2, {Page("a.png", 4)});
  solid.Update();
  EXPECT_EQ(solid.startRequested, 0);
  solid.StepLeft(true);  // bumps into the player
  EXPECT_EQ(solid.x, 6);
  EXPECT_EQ(solid.startRequested, 1);
}

TEST_F(Events, ContactRowsOfTheEventSide) {
  // py - c' <= ey + ry with c' = 0 when the event has the allowance, else the player's c.
  player().halfCellAllowance = 1;
  PlacePlayer(6, 5);
  Game_Event& plain = AddEvent(1, 3, 2, {Page("", 4)});  // row 4
  EXPECT_EQ(plain.startRequested, 1);
  Game_Event& allowed = AddEvent(2, 3, 2, {Page("", 4, kHalfCell)});
  EXPECT_EQ(allowed.startRequested, 0);
  // The step test always takes c' = c.
  MakeMap(8, 8);
  PlacePlayer(2, 5);
  Game_Event& stepper = AddEvent(3, 3, 2, {Page("a.png", 4, kHalfCell)});
  stepper.CheckContactAfterStep(2, 4);
  EXPECT_EQ(stepper.startRequested, 1);
}

TEST_F(Events, ActionKeyStartTurnsTowardThePlayerAndBack) {
  PlacePlayer(4, 4);
  Game_Event& e = AddEvent(1, 3, 2, {Page("a.png", 0)});  // cell (6, 4), faces 2
  player().direction = 6;
  Game_TriggerFlags action = {1, 0, 0, 0, 0};
  ASSERT_TRUE(player().CheckEventsAhead(action));
  Game_Interpreter& main = G().GameSystem.MainInterpreter;
  main.isMain = true;
  StartTriggeredEvent(main);
  ASSERT_NE(main.commands(), nullptr);
  EXPECT_EQ(e.startRequested, 0);
  EXPECT_EQ(e.direction, 4);
  EXPECT_EQ(e.facedPlayer, 1);
  EXPECT_EQ(e.savedDirection, 2);
  main.EndRun();
  EXPECT_EQ(e.direction, 2);
  EXPECT_EQ(e.facedPlayer, 0);
}

TEST_F(Events, PageChangeDuringARunByDataVersion) {
  for (int32_t version : {316, 317}) {
    MakeMap(8, 8);
    dataVersion = version;
    PlacePlayer(4, 4);
    G().GameVariables.SetNumber(1000000 + 10 * 1, 0);
    Game_Event& e = AddEvent(1, 3, 2, {Page("a.png", 0), WhenSelf0(Page("b.png", 0))});
    Game_Interpreter& main = G().GameSystem.MainInterpreter;
    main.isMain = true;
    e.startRequested = 1;
    StartTriggeredEvent(main);
    ASSERT_EQ(e.direction, 4);
    G().GameVariables.SetNumber(1000000 + 10 * 1, 1);
    e.Refresh(0);  // the new page faces 2 as the old one did
    EXPECT_EQ(e.direction, version < 317 ? 4 : 2) << version;
    main.EndRun();
    EXPECT_EQ(e.direction, 2) << version;
  }
}

TEST_F(Events, RandomMovementByNumberAndFrequencyGate) {
  G().BasicData.settingWords.assign(40, 8);
  Game_EventPage p = Page("a.png", 0);
  p.moveRoute.options[0] = 2;  // random movement
  p.moveRoute.options[3] = 2;  // frequency 2: waits for a stop count above 80
  Game_Event& e = AddEvent(1, 2, 2, {p});
  e.stopCount = 79;
  randoms = {0, 2};
  e.Update();  // 80 after the update: not yet
  EXPECT_EQ(e.x, 4);
  EXPECT_EQ(randoms.size(), 2u);
  e.Update();  // 81: r 0 -> a random step, the next number 2 -> right
  EXPECT_EQ(e.x, 5);
  struct Case {
    uint32_t r;
    int32_t dx;
    int32_t stop;
  };
  for (const Case& k : {Case{4, 1, 0}, Case{5, 0, 0}}) {
    e.MoveTo(2, 2, 0);
    e.direction = 6;
    e.stopCount = 100;
    randoms = {k.r};
    e.Update();
    EXPECT_EQ(e.x - 4, k.dx) << k.r;
    if (k.r == 5) {
      EXPECT_EQ(e.stopCount, 0);
    }
  }
}

TEST_F(Events, ParallelPageRunsAgainAfterItEnds) {
  G().GameScreen.runState = 1;
  Game_Event& e = AddEvent(1, 2, 2, {Page("", 2, 0, false)});
  ASSERT_EQ(e.pageInterpreter.size(), 1u);
  EXPECT_EQ(e.pageInterpreter[0].isParallel, 1);
  e.Update();
  EXPECT_EQ(e.pageInterpreter[0].eventId, 1);
  EXPECT_EQ(e.pageInterpreter[0].commands(), nullptr);  // ran to its end this frame
  e.Update();
  EXPECT_EQ(e.pageInterpreter[0].commands(), nullptr);
}
