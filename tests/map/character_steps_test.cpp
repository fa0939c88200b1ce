// Steps, jumps, turns, placement and pixel movement of characters.
#include <gtest/gtest.h>

#include "map/character_geometry.h"
#include "map_events_fixture.h"

namespace {

using Steps = MapEventsTest;

Game_Character Walker(int32_t x, int32_t y) {
  Game_Character c(G().BasicData);
  c.id = 50;
  c.MoveTo(x, y, 1);
  return c;
}

}  // namespace

TEST_F(Steps, CanMoveAtTheEdgesAndThroughWalls) {
  Game_Character c = Walker(0, 0);
  // 8 tiles: cells 0..15; 14 = 2W - 2 is the last a character stands on.
  EXPECT_TRUE(c.CanMove(13, 0, 6));
  EXPECT_FALSE(c.CanMove(14, 0, 6));
  EXPECT_FALSE(c.CanMove(0, 0, 4));
  EXPECT_FALSE(c.CanMove(0, 0, 8));
  c.halfCellAllowance = 1;
  c.stepSize = 2;
  EXPECT_TRUE(c.CanMove(0, 1, 8));  // row -1 with the allowance
  Wall(3, 0);                       // cells 6..7
  c.halfCellAllowance = 0;
  EXPECT_FALSE(c.CanMove(4, 0, 6));
  c.through = 1;
  EXPECT_TRUE(c.CanMove(4, 0, 6));
  EXPECT_FALSE(c.CanMove(14, 0, 6));  // edges hold for a through character too
  map().loopHorizontal = 1;
  EXPECT_TRUE(c.CanMove(14, 0, 6));
}

TEST_F(Steps, HalfStepsWithAllowanceTestTheRowAbove) {
  Game_Character c = Walker(2, 4);
  c.stepSize = 1;
  c.halfCellAllowance = 1;
  EXPECT_TRUE(c.CanMove(2, 4, 6));
  // An event on the row above the target: only the second pass (from row 3) meets it.
  AddEvent(1, 1, 0, {Page("a.png", 0)}).MoveTo(2, 3, 1);
  EXPECT_FALSE(c.CanMove(0, 4, 6));
  c.halfCellAllowance = 0;
  EXPECT_TRUE(c.CanMove(0, 4, 6));
}

TEST_F(Steps, EventsBlockByGraphicAndThrough) {
  Game_Event& e = AddEvent(1, 3, 1, {Page("", 0)});  // cell (6, 2), no graphic, solid
  e.through = 0;
  PlacePlayer(4, 2);
  EXPECT_TRUE(player().CanMove(4, 2, 6));  // the player walks through graphic-less events
  Game_Character mover = Walker(4, 2);
  EXPECT_FALSE(mover.CanMove(4, 2, 6));  // another character is blocked regardless
  mover.MoveTo(8, 2, 1);
  EXPECT_FALSE(mover.CanMove(8, 2, 4));  // columns tx - 1 .. tx + 1 overlap
  mover.MoveTo(9, 2, 1);
  EXPECT_TRUE(mover.CanMove(9, 2, 4));
  e.SetGraphic("a.png");
  EXPECT_FALSE(player().CanMove(4, 2, 6));
  e.through = 1;
  EXPECT_TRUE(player().CanMove(4, 2, 6));

  // The player blocks movers with a graphic only.
  PlacePlayer(8, 2);
  Game_Character blank = Walker(6, 2);
  blank.id = 99;
  EXPECT_TRUE(blank.CanMove(6, 2, 6));
  blank.SetGraphic("b.png");
  EXPECT_FALSE(blank.CanMove(6, 2, 6));
}

TEST_F(Steps, StraightStepsTurnAndStop) {
  Game_Character c = Walker(2, 2);
  c.StepRight(true);
  EXPECT_EQ(c.x, 3);
  EXPECT_EQ(c.direction, 6);
  EXPECT_EQ(c.lastStepDirection, 6);
  Settle(c);
  c.directionFix = 1;
  c.StepLeft(true);
  EXPECT_EQ(c.x, 2);
  EXPECT_EQ(c.direction, 6);
  c.directionFix = 0;
  c.MoveTo(3, 2, 1);
  Wall(2, 1);  // cells 4..5, rows 2..3
  c.StepRight(true);
  EXPECT_EQ(c.x, 3);  // blocked: cell 4 would overlap the wall
  EXPECT_EQ(c.direction, 6);
}

TEST_F(Steps, DiagonalSlideAlternates) {
  Game_Character c = Walker(4, 4);
  c.slideAllowed = 1;
  // Blocks the up-left diagonal from (4, 4) (the test from (4, 3) to the left) while up
  // and left alone stay open.
  AddEvent(1, 1, 1, {Page("a.png", 0)}).MoveTo(2, 3, 1);
  c.lastStepDirection = 8;
  c.StepUpLeft(true);
  EXPECT_EQ(c.x, 3);  // after a vertical step: the horizontal slide
  EXPECT_EQ(c.y, 4);
  EXPECT_EQ(c.lastStepDirection, 4);
  Settle(c);
  c.x = 4;
  c.realX = 2 * 16 * 4;
  c.StepUpLeft(true);
  EXPECT_EQ(c.x, 4);  // then the vertical one
  EXPECT_EQ(c.y, 3);
  EXPECT_EQ(c.lastStepDirection, 8);
  c.slideAllowed = 0;
  c.MoveTo(4, 4, 1);
  c.StepUpLeft(true);
  EXPECT_EQ(c.y, 4);
  EXPECT_EQ(c.x, 4);
}

TEST_F(Steps, DiagonalFacingRule) {
  Game_Character c = Walker(4, 4);
  c.diagonalGraphics = 0;
  struct Case {
    int16_t facing;
    int32_t diagonal;
    int16_t expected;
  };
  for (const Case& k : {Case{6, 1, 4}, Case{2, 1, 2}, Case{4, 3, 6}, Case{8, 3, 2}, Case{6, 7, 4},
                        Case{2, 7, 8}, Case{4, 9, 6}, Case{6, 9, 8}}) {
    c.direction = k.facing;
    c.FaceDiagonal(k.diagonal);
    EXPECT_EQ(c.direction, k.expected) << k.facing << " " << k.diagonal;
  }
  c.diagonalGraphics = 1;
  c.FaceDiagonal(9);
  EXPECT_EQ(c.direction, 9);
}

TEST_F(Steps, JumpNumbers) {
  Game_Character c = Walker(4, 4);
  c.moveSpeed = 3;
  c.Jump(0, 0);
  EXPECT_EQ(c.jumpPeak, 6);
  EXPECT_EQ(c.jumpCount, 12);
  Game_Character d = Walker(4, 4);
  d.stepSize = 2;
  d.moveSpeed = 4;
  d.Jump(2, 0);
  EXPECT_EQ(d.x, 8);
  EXPECT_EQ(d.jumpPeak, 7);
  EXPECT_EQ(d.jumpCount, 14);
  EXPECT_EQ(d.direction, 6);
  // A blocked jump turns but stays.
  Game_Character e = Walker(4, 4);
  e.Jump(0, -10);
  EXPECT_EQ(e.direction, 8);
  EXPECT_EQ(e.y, 4);
  EXPECT_EQ(e.jumpCount, 0);
}

TEST_F(Steps, FaceVectorSectors) {
  Game_Character c = Walker(4, 4);
  c.diagonalGraphics = 1;
  // Sectors of atan2(dx, -dy) in 45-degree steps clockwise from up.
  struct Case {
    int32_t dx, dy;
    int16_t d;
  };
  for (const Case& k :
       {Case{1, 0, 6}, Case{0, 1, 2}, Case{-1, -1, 7}, Case{0, -1, 8}, Case{1, 1, 3},
        Case{-1, 1, 1}, Case{-1, 0, 4}, Case{1, -1, 9}, Case{5, -1, 6}, Case{2, -1, 9}}) {
    c.FaceVector(k.dx, k.dy);
    EXPECT_EQ(c.direction, k.d) << k.dx << "," << k.dy;
  }
}

TEST_F(Steps, TurnTables) {
  Game_Character c = Walker(4, 4);
  c.diagonalGraphics = 1;
  c.direction = 2;
  std::vector<int> seen;
  for (int i = 0; i < 8; ++i) {
    c.TurnRight();
    seen.push_back(c.direction);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 4, 7, 8, 9, 6, 3, 2}));
  c.diagonalGraphics = 0;
  seen.clear();
  for (int i = 0; i < 4; ++i) {
    c.TurnLeft();
    seen.push_back(c.direction);
  }
  EXPECT_EQ(seen, (std::vector<int>{6, 8, 4, 2}));
  c.direction = 3;
  c.TurnRight();
  EXPECT_EQ(c.direction, 3);  // a diagonal stays without diagonal graphics
}

TEST_F(Steps, MoveToBeyondTheEdgeReportsAndClamps) {
  Game_Character c = Walker(0, 0);
  c.id = 7;
  c.MoveTo(9, 3, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].line1.find("キャラクター7"), std::string::npos);
  EXPECT_NE(boxes[0].line1.find("[X9 Y3](Map1)"), std::string::npos);
  EXPECT_NE(boxes[0].line2.find("[7,7]"), std::string::npos);
  EXPECT_EQ(c.x, 14);
  EXPECT_EQ(c.y, 6);
  EXPECT_EQ(c.realX, 14 * 32);
  c.MoveTo(2, 3, 1);
  EXPECT_EQ(c.x, 2);
  EXPECT_EQ(c.y, 3);
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(Steps, ShiftByPixelsCrossesCells) {
  // T = 16: a cell is 8 pixels.
  Game_Character c = Walker(4, 4);
  c.pixelOffsetX = 3;
  c.realX += 12;
  c.ShiftByPixels(6, 0);
  EXPECT_EQ(c.x, 5);
  EXPECT_EQ(c.pixelOffsetX, 1);
  EXPECT_EQ(c.pixelMovedX, 6);
  Game_Character d = Walker(4, 4);
  d.pixelOffsetX = 3;
  d.realX += 12;
  d.ShiftByPixels(-5, 0);
  EXPECT_EQ(d.x, 3);
  EXPECT_EQ(d.pixelOffsetX, 6);
  EXPECT_EQ(d.realX, 4 * 32 + 12 - 20);
  // Against the left edge the offset runs out and stops.
  Game_Character e = Walker(0, 4);
  e.pixelOffsetX = 2;
  e.realX += 8;
  e.ShiftByPixels(-7, 0);
  EXPECT_EQ(e.x, 0);
  EXPECT_EQ(e.pixelOffsetX, 0);
}

TEST_F(Steps, StepTowardTargets) {
  Game_Character c = Walker(4, 4);
  PlacePlayer(8, 4);
  c.StepTowardPlayer();
  EXPECT_EQ(c.x, 5);
  EXPECT_EQ(c.slideOnce, 1);
  Game_Character d = Walker(4, 4);
  d.StepToward(true, 12, 0);  // no map events: nothing, even a missing id
  EXPECT_EQ(d.x, 4);
  AddEvent(3, 0, 0, {Page("", 0)});
  d.StepToward(true, 12, 0);  // an id the map does not hold: no step
  EXPECT_EQ(d.x, 4);
  d.StepToward(true, 3, 0);
  EXPECT_EQ(d.x, 3);
  EXPECT_EQ(d.y, 3);
  Game_Character e = Walker(4, 4);
  e.StepToward(false, 2, 4);  // tile (2, 4) = cell (4, 8)
  EXPECT_EQ(e.y, 5);
  EXPECT_EQ(e.x, 4);
}

TEST_F(Steps, StepAwayVersionGate) {
  PlacePlayer(4, 4);
  Game_Character c = Walker(6, 4);
  c.StepAwayFromPlayer();
  EXPECT_EQ(c.x, 7);
  // Four directions: a tie draws a number; odd lengthens |dy|, so the vertical step first.
  G().BasicData.settingBytes[2] = 4;
  Game_Character d = Walker(6, 6);
  randoms = {1};
  d.StepAwayFromPlayer();
  EXPECT_EQ(d.y, 7);
  EXPECT_EQ(d.x, 6);
}

TEST_F(Steps, RandomStepsByNumber) {
  struct Case {
    uint32_t r;
    int32_t dx, dy;
  };
  for (const Case& k : {Case{0, 0, 1}, Case{1, -1, 0}, Case{2, 1, 0}, Case{3, 0, -1},
                        Case{4, -1, 1}, Case{5, 1, 1}, Case{6, -1, -1}, Case{15, 1, -1}}) {
    Game_Character c = Walker(4, 4);
    randoms = {k.r};
    c.StepRandom();
    EXPECT_EQ(c.x - 4, k.dx) << k.r;
    EXPECT_EQ(c.y - 4, k.dy) << k.r;
  }
}

TEST_F(Steps, CellClearOfEvents) {
  Game_Event& e = AddEvent(1, 2, 2, {Page("a.png", 0)});
  EXPECT_FALSE(IsCellClearOfEvents(4, 4));
  EXPECT_FALSE(IsCellClearOfEvents(5, 4));
  EXPECT_TRUE(IsCellClearOfEvents(6, 4));
  e.through = 1;
  EXPECT_TRUE(IsCellClearOfEvents(4, 4));
}
