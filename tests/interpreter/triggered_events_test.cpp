// What the idle main context starts: a reserved common event, map events that ask to start
// (in the map's order, turned toward the player unless automatic), automatic common events.
#include "map/game_player.h"
#include "trigger_fixture.h"

namespace {

std::vector<Game_EventCommand> Join(std::vector<Game_EventCommand> a,
                                    const std::vector<Game_EventCommand>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST_F(TriggerTest, ReservedThenMapEventsInListOrderThenAutomaticCommonEvent) {
  UseCommonEvents({
      Common(0, LogDigit(1)),
      // Automatic while V2 == 0; it turns itself off.
      Common(1, Join(LogDigit(4), {Set(V(2), 1)}), V(2), 2, 0),
  });
  // The map's list holds its events by ID: event 3 first, event 9 second.
  EnterMap({MapEvent(9, 1, 1, {Page(0, LogDigit(3))}), MapEvent(3, 7, 1, {Page(0, LogDigit(2))})});
  Event(3).startRequested = 1;
  Event(9).startRequested = 1;
  G().GameScreen.reservedCommonEvent = 0;

  Frame();
  EXPECT_EQ(Var(1), 1234);
  EXPECT_EQ(Var(2), 1);
  EXPECT_EQ(G().GameScreen.reservedCommonEvent, -1);
  EXPECT_EQ(Event(9).startRequested, 0);
  EXPECT_EQ(Event(3).startRequested, 0);

  // A reservation past the list (as an old save may hold) is dropped; the rest goes on.
  G().GameScreen.reservedCommonEvent = 7;
  Event(9).startRequested = 1;
  Frame();
  EXPECT_EQ(Var(1), 12343);
  EXPECT_EQ(G().GameScreen.reservedCommonEvent, -1);
}

TEST_F(TriggerTest, ActionKeyEventFacesThePlayerAutomaticEventDoesNot) {
  UseCommonEvents({Common(0, {})});
  const std::vector<Game_EventCommand> wait = {Cmd(180, {3})};
  // The player stands on cell (4, 4) facing up: event 1 is right above it.
  EnterMap({MapEvent(1, 2, 1, {Page(0, wait)}), MapEvent(2, 4, 3, {Page(1, wait)})});
  Game_Event& talker = Event(1);
  Game_Event& automatic = Event(2);
  talker.direction = 4;
  automatic.direction = 4;
  // Both ask to start; the talker comes first in the map's list.
  ASSERT_TRUE(G().GamePlayer.CheckEventsAhead({1, 0, 0, 0, 0}));
  ASSERT_EQ(talker.startRequested, 1);

  Frame();
  ASSERT_EQ(main().eventId, 1);
  EXPECT_EQ(talker.direction, 2);
  EXPECT_EQ(talker.facedPlayer, 1);
  EXPECT_EQ(talker.startRequested, 0);
  Frames(4);  // the wait ends and the run with it: the direction it had comes back
  EXPECT_EQ(talker.direction, 4);
  EXPECT_EQ(talker.facedPlayer, 0);

  // The automatic event starts from its page (the map update asks again) and keeps facing.
  Frames(2);
  ASSERT_EQ(main().eventId, 2);
  EXPECT_EQ(automatic.direction, 4);
  EXPECT_EQ(automatic.facedPlayer, 0);
  EXPECT_EQ(automatic.startRequested, 1);
}

TEST_F(TriggerTest, AutomaticEventRestartsWhileItsPageHolds) {
  UseCommonEvents({Common(0, {})});
  // Page 0: automatic while V4 == 0, counting its starts in V3 and waiting 2 frames.
  Game_EventPage page = Page(1, {Cmd(121, {V(3), 1, 0, 1 << 8}), Cmd(180, {2})});
  page.conditionOps[0] = 0x21;
  page.conditionIds[0] = V(4);
  page.conditionValues[0] = 0;
  EnterMap({MapEvent(1, 1, 1, {page})});

  Frames(12);
  EXPECT_GE(Var(3), 3);
  EXPECT_EQ(Event(1).startRequested, 1);

  SetVar(4, 1);  // the page no longer holds: no page, no request
  Frames(6);
  const int32_t starts = Var(3);
  Frames(10);
  EXPECT_EQ(Var(3), starts);
  EXPECT_EQ(Event(1).startRequested, 0);
  EXPECT_EQ(main().commands(), nullptr);
}

TEST_F(TriggerTest, AutomaticCommonEventRunsAgainUntilItsConditionFails) {
  // Automatic while V2 < 3; each run adds 1 and waits a frame.
  UseCommonEvents(
      {Common(0, {}), Common(1, {Cmd(121, {V(2), 1, 0, 1 << 8}), Cmd(180, {1})}, V(2), 4, 3)});
  EnterMap({});
  Frames(20);
  EXPECT_EQ(Var(2), 3);
  EXPECT_EQ(main().commands(), nullptr);
}
