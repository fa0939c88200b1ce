// The player walking by input, the followers on the step trail, the view, and the touch
// and action-key checks.
#include <gtest/gtest.h>

#include "map_events_fixture.h"

namespace {

class Player : public MapEventsTest {
 protected:
  Player() {
    // Speed-table words: 8 quarter pixels per frame, so a cell (32) takes 4 frames.
    G().BasicData.settingWords.assign(40, 8);
    G().BasicData.settingWords[15] = 319;
    player() = Game_Player(G().BasicData);
  }
  // One frame in the order of the frame update.
  void Frame() {
    map().Update();
    player().Update(0, 1);
    player().Update(1, 0);
  }
  void Hold(int32_t dir8, int frames) {
    Game_Input& in = G().GameInput;
    in.dir8 = dir8;
    in.dir4 = (dir8 % 2 == 0) ? dir8 : 0;
    for (int i = 0; i < frames; ++i) Frame();
    in.dir8 = in.dir4 = 0;
  }
};

}  // namespace

TEST_F(Player, WalksUntilAWall) {
  PlacePlayer(4, 4);
  Wall(6, 2);  // cells 12..13, rows 4..5
  Hold(6, 60);
  EXPECT_EQ(player().x, 10);  // covers 10..11, the wall begins at 12
  EXPECT_EQ(player().direction, 6);
  EXPECT_FALSE(player().IsMoving());
  Hold(2, 4);
  EXPECT_EQ(player().y, 5);
}

TEST_F(Player, FourDirectionsIgnoreDiagonalsAndForbiddenSidesFallBack) {
  PlacePlayer(4, 4);
  G().BasicData.settingBytes[2] = 4;
  Hold(3, 8);
  EXPECT_EQ(player().x, 4);
  EXPECT_EQ(player().y, 4);
  G().BasicData.settingBytes[2] = 8;
  G().GameInput.playerLeftEnabled = false;
  Hold(1, 4);
  EXPECT_EQ(player().x, 4);
  EXPECT_EQ(player().y, 5);
  G().GameInput.playerLeftEnabled = true;
  Hold(1, 4);
  EXPECT_EQ(player().x, 3);
  EXPECT_EQ(player().y, 6);
}

TEST_F(Player, StoppedByEventsAndTouchStartsThem) {
  PlacePlayer(4, 4);
  Game_Event& e = AddEvent(1, 3, 2, {Page("a.png", 3)});  // cell (6, 4), solid, player touch
  Hold(6, 8);
  EXPECT_EQ(player().x, 4);        // blocked: the event's column is within tx - 1 .. tx + 1
  EXPECT_EQ(e.startRequested, 1);  // the step into it still touched it
}

TEST_F(Player, StandingOnATouchEventStartsItOnArrivalOnly) {
  PlacePlayer(4, 4);
  Game_Event& e = AddEvent(1, 3, 2, {Page("", 3)});  // no graphic: walked through
  Hold(6, 4);
  Hold(6, 4);
  EXPECT_EQ(e.startRequested, 0);  // still on its way
  Frame();                         // arrives
  EXPECT_EQ(player().x, 6);
  EXPECT_EQ(e.startRequested, 1);
  e.startRequested = 0;
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(e.startRequested, 0);
}

TEST_F(Player, FollowersRepeatTheTrailAtTheirSpacing) {
  PlacePlayer(2, 2);
  G().GameSystem.followerSpacing = 2;
  player().GatherParty();
  ASSERT_EQ(player().stepTrail.size(), 100u);
  std::vector<int32_t> f0, f1;
  for (int step = 0; step < 6; ++step) {
    Hold(6, 4);
    f0.push_back(player().followers[0].x);
    f1.push_back(player().followers[1].x);
  }
  // Follower 0 idles for 2 steps, follower 1 for 4, then each repeats the player's steps.
  EXPECT_EQ(f0, (std::vector<int32_t>{2, 2, 3, 4, 5, 6}));
  EXPECT_EQ(f1, (std::vector<int32_t>{2, 2, 2, 2, 3, 4}));
  EXPECT_EQ(player().stepTrail.size(), 100u);
}

TEST_F(Player, BeforeGatheringTheTrailStaysEmpty) {
  PlacePlayer(2, 2);
  player().followers[0].MoveTo(2, 2, 1);
  Hold(6, 12);
  EXPECT_TRUE(player().stepTrail.empty());
  EXPECT_EQ(player().followers[0].x, 2);
}

TEST_F(Player, ActionKeyOnAFacingEventAndAcrossACounter) {
  PlacePlayer(4, 4);
  player().direction = 6;
  Game_Event& near = AddEvent(1, 3, 2, {Page("a.png", 0)});  // cell (6, 4)
  G().GameInput.confirmPressed = true;
  Frame();
  EXPECT_EQ(near.startRequested, 1);

  // A counter tile ahead reaches two more cells.
  MakeMap(8, 8);
  player().direction = 6;
  PutTile(2, 2, 5, 0x80);                                   // counter on cells 4..5, rows 4..5
  Game_Event& far = AddEvent(2, 3, 2, {Page("a.png", 0)});  // cell (6, 4)
  player().MoveTo(3, 4, 1);                                 // faces (4, 4): the counter
  G().GameInput.confirmPressed = true;
  Frame();
  EXPECT_EQ(far.startRequested, 1);
}

TEST_F(Player, FacingCheckOnALoopingMapTestsTheLastColumnAsZero) {
  map().loopHorizontal = 1;
  PlacePlayer(14, 4);
  player().direction = 6;
  Game_Event& e = AddEvent(1, 0, 2, {Page("a.png", 0)});
  e.MoveTo(1, 4, 1);  // column 1: reached only because 15 is tested as 0
  Game_TriggerFlags action = {1, 0, 0, 0, 0};
  EXPECT_TRUE(player().CheckEventsAhead(action));
  EXPECT_EQ(e.startRequested, 1);
}

TEST_F(Player, ContactRowsOfThePlayerSide) {
  // ey within py - ry - c .. py + ry + e, e by the event's own allowance.
  PlacePlayer(4, 4);
  Game_EventPage p = Page("", 0);
  p.options = {0, 0, 1};  // ry 1
  Game_Event& e = AddEvent(1, 2, 2, {p});
  Game_TriggerFlags action = {1, 0, 0, 0, 0};
  e.MoveTo(4, 6, 1);  // py + ry + 1
  EXPECT_FALSE(CheckEventsAtPlayer(action));
  e.halfCellAllowance = 1;
  EXPECT_TRUE(CheckEventsAtPlayer(action));
  e.MoveTo(4, 2, 1);  // py - ry - 1
  e.halfCellAllowance = 0;
  EXPECT_FALSE(CheckEventsAtPlayer(action));
  player().halfCellAllowance = 1;
  EXPECT_TRUE(CheckEventsAtPlayer(action));
}

TEST_F(Player, ViewFollowsAndStopsAtTheEdge) {
  MakeMap(100, 100);
  G().ScreenWidth = 320;
  G().ScreenHeight = 240;
  PlacePlayer(10, 4);
  Hold(6, 4 * 30);
  // The player's centre stays at the screen centre: realX - scrollX = 2 (Vw - T).
  EXPECT_EQ(player().realX - map().scrollX, 2 * (320 - 16));
  map().scrollX = 0;
  MakeMap(10, 10);  // narrower than the screen: the view stays at 0
  G().GameSystem.cameraOffsetX = -100;
  PlacePlayer(4, 4);
  Hold(6, 4 * 8);
  EXPECT_EQ(map().scrollX, 0);
}

TEST_F(Player, LoopingLeftEdgeKeepsTheViewUnchanged) {
  map().loopHorizontal = 1;
  G().ScreenWidth = 64;
  G().ScreenHeight = 64;
  PlacePlayer(0, 4);
  map().scrollX = 4 * 8 * 16 - 96;  // the player at the view's follow point
  const int32_t before = player().realX - map().scrollX;
  Hold(4, 4);
  Frame();
  EXPECT_EQ(player().x, 15);
  const int64_t mapQ = 4 * 8 * 16;
  EXPECT_EQ(((player().realX - map().scrollX) % mapQ + mapQ) % mapQ, (before % mapQ + mapQ) % mapQ);
  G().GameSystem.cameraFollowOff = 1;
  const int32_t scroll = map().scrollX;
  Hold(6, 4);
  Frame();
  EXPECT_EQ(player().x, 0);
  EXPECT_EQ(player().realX, 0);
  EXPECT_EQ(map().scrollX, scroll);
}
