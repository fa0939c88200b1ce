// Parallel common events: runners made by entering a map, started and stopped by their
// conditions, restarted from the first command, run in place in the common-event list.
#include "trigger_fixture.h"

TEST_F(TriggerTest, RunnersAreMadeForParallelKindsInListOrder) {
  UseCommonEvents(
      {Common(3, {}), Common(1, {}), Common(2, {}, V(5), 2, 1), Common(0, {}), Common(3, {})});
  EnterMap({});
  const auto& runners = G().GameMap.parallelCommonEvents;
  ASSERT_EQ(runners.size(), 3u);
  EXPECT_EQ(runners[0].commonEventIndex, 0);
  EXPECT_EQ(runners[1].commonEventIndex, 2);
  EXPECT_EQ(runners[2].commonEventIndex, 4);
  // Kind 3 always holds; kind 2 only while V5 == 1.
  EXPECT_EQ(runners[0].contexts.size(), 1u);
  EXPECT_EQ(runners[1].contexts.size(), 0u);
  EXPECT_EQ(runners[0].contexts[0].isParallel, 1);
  EXPECT_FALSE(runners[0].contexts[0].isMain);

  // Entering another map keeps the list; a reset of the map empties it.
  G().GameMap.parallelCommonEvents[0].contexts.clear();
  ASSERT_TRUE(G().GameMap.Setup(0));
  EXPECT_EQ(runners.size(), 3u);
  EXPECT_TRUE(runners[0].contexts.empty());
  G().GameMap.Reset();
  EXPECT_TRUE(runners.empty());
}

TEST_F(TriggerTest, ParallelCommonEventStopsMidWaitAndRestartsFromTheTop) {
  // Kind 2 while V5 == 1: counts its starts in V6, waits 10 frames, then marks V7.
  UseCommonEvents(
      {Common(0, {}),
       Common(2, {Cmd(121, {V(6), 1, 0, 1 << 8}), Cmd(180, {10}), Set(V(7), 1)}, V(5), 2, 1)});
  EnterMap({});
  Frames(3);
  EXPECT_EQ(Var(6), 0);

  SetVar(5, 1);
  Frames(3);
  EXPECT_EQ(Var(6), 1);
  const Game_CommonEventRunner& runner = G().GameMap.parallelCommonEvents.at(0);
  ASSERT_EQ(runner.contexts.size(), 1u);
  EXPECT_EQ(runner.contexts[0].commonEventId, 1);
  EXPECT_EQ(runner.contexts[0].eventId, -1);
  EXPECT_EQ(runner.contexts[0].pc, 2);  // past its wait, which still counts

  SetVar(5, 0);  // the main context would do this; the next map update stops the runner
  Frame();
  EXPECT_TRUE(runner.contexts.empty());
  Frames(12);
  EXPECT_EQ(Var(7), 0);

  SetVar(5, 1);
  Frame();
  EXPECT_EQ(Var(6), 2);  // from the first command again
  Frames(12);
  EXPECT_EQ(Var(7), 1);
  // Ended runs start again in the frame after.
  EXPECT_GE(Var(6), 3);
}

TEST_F(TriggerTest, ParallelCommonEventThatTurnsItselfOffStopsAfterItsFrame) {
  // Kind 2 while V5 == 1; it clears V5 and adds to V6 in the same pass.
  UseCommonEvents(
      {Common(2, {Set(V(5), 0), Cmd(121, {V(6), 1, 0, 1 << 8}), Cmd(180, {1})}, V(5), 2, 1)});
  G().GameVariables.SetNumber(V(5), 1);
  EnterMap({});
  Frames(5);
  EXPECT_EQ(Var(6), 1);
  EXPECT_TRUE(G().GameMap.parallelCommonEvents.at(0).contexts.empty());
}

TEST_F(TriggerTest, ConditionOnOwnSelfSlotReadsTheAbsoluteSlot) {
  std::vector<Game_CommonEvent> events(13);
  for (Game_CommonEvent& e : events) e = Common(0, {});
  events[12] = Common(2, {Cmd(121, {V(9), 1, 0, 1 << 8}), Cmd(180, {5})}, 1600003, 2, 7);
  UseCommonEvents(events);
  EXPECT_EQ(CommonEventConditionId(G().CommonEvents[12]), 15001203);
  EnterMap({});
  EXPECT_TRUE(G().GameMap.parallelCommonEvents.at(0).contexts.empty());

  G().GameVariables.SetNumber(15001203, 7);  // self slot 3 of common event 12
  G().GameMap.refreshRequested = 1;
  Frame();
  EXPECT_EQ(Var(9), 1);
}

TEST_F(TriggerTest, ComparisonOperators) {
  struct Row {
    int op;
    int32_t value, comparison;
    bool holds;
  };
  const Row rows[] = {
      {0, 5, 4, true},  {0, 4, 4, false},  {1, 4, 4, true},  {1, 3, 4, false},
      {2, 4, 4, true},  {2, 5, 4, false},  {3, 4, 4, true},  {3, 5, 4, false},
      {4, 3, 4, true},  {4, 4, 4, false},  {5, 3, 4, true},  {5, 4, 4, false},
      {6, 13, 5, true}, {6, 12, 5, false}, {7, 4, 4, false}, {15, 4, 4, false},
  };
  G().GameVariables.Reset(1, std::vector<int32_t>{100});
  for (const Row& r : rows) {
    G().GameVariables.SetNumber(V(1), r.value);
    const Game_CommonEvent event = Common(2, {}, V(1), r.op, r.comparison);
    EXPECT_EQ(CommonEventConditionHolds(event), r.holds)
        << "op " << r.op << " value " << r.value << " comparison " << r.comparison;
  }
}

TEST_F(TriggerTest, RunnerKeepsRunningWhenTheCommonEventListGrows) {
  // Kind 3: V6 += 1, wait 3, V7 += 1. The list is run in place, so growing CommonEvents
  // (as an import does) while it waits must not leave it on freed storage.
  UseCommonEvents(
      {Common(3, {Cmd(121, {V(6), 1, 0, 1 << 8}), Cmd(180, {3}), Cmd(121, {V(7), 1, 0, 1 << 8})})});
  EnterMap({});
  Frames(2);
  ASSERT_EQ(Var(6), 1);
  G().CommonEvents.resize(200);  // moves the list
  G().CommonEvents.shrink_to_fit();
  Frames(4);
  EXPECT_EQ(Var(7), 1);
  EXPECT_EQ(Var(6), 2);
}

TEST_F(TriggerTest, RefreshDuringTheRunnersOwnFrameStopsItAfterThatFrame) {
  // Kind 2 while V5 == 1. Its frame refreshes the map in the middle (through the key-input
  // poll, the one hook a frame calls back): the running context must outlive that frame.
  UseCommonEvents({Common(2, {Cmd(121, {V(6), 1, 0, 1 << 8}), Cmd(180, {1})}, V(5), 2, 1)});
  G().GameVariables.SetNumber(V(5), 1);
  EnterMap({});
  const auto& runner = G().GameMap.parallelCommonEvents.at(0);
  const auto waitForKeyThen = [&](std::vector<int32_t> conditions) {
    Frame();  // started, in its wait
    ASSERT_EQ(runner.contexts.size(), 1u);
    G().GameMap.parallelCommonEvents[0].contexts[0].waitKey = true;
    InterpreterHooks().pollKeyInput = [conditions](Game_Interpreter& polled) {
      polled.waitKey = false;
      for (int32_t value : conditions) {
        G().GameVariables.SetNumber(V(5), value);
        G().GameMap.RefreshEvents();
      }
      polled.branchStates[0] = 0;  // still alive: what it owns can be written
    };
    Frame();
  };

  waitForKeyThen({0});
  EXPECT_TRUE(runner.contexts.empty());

  // A refresh that finds the condition holding again keeps it.
  G().GameVariables.SetNumber(V(5), 1);
  G().GameMap.RefreshEvents();
  waitForKeyThen({0, 1});
  EXPECT_EQ(runner.contexts.size(), 1u);
}
