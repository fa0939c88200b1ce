// Moving, erasing and the per-frame update of pictures: how many frames a change is drawn,
// the order of queued commands, the effect counters and the four-corner conversion.
#include <gtest/gtest.h>

#include "picture_fixture.h"

namespace picturetest {
namespace {

class PictureMotionTest : public PictureTest {
 protected:
  // The base constructor has already made the folder, so each test here starts with a 40x20 solid
  // red a.png.
  PictureMotionTest() { WriteImage("a.png", 40, 20, {kRed}); }
};

TEST_F(PictureMotionTest, FadingEraseIsDrawn29TimesAndRemovedInThe30thUpdate) {
  ShowImage(1, "a.png", At(0, 0));
  Picture(1).Erase(30, 0, kPictureKeepColourBit);
  int drawn = 0;
  int updates = 0;
  // The cap of 100 ends the loop if the picture never goes.
  while (globals_->PictureList.Find(1) != nullptr && updates < 100) {
    Update();
    ++updates;
    if (Game_Picture* p = globals_->PictureList.Find(1)) {
      // Setting -1 before each Draw keeps a frame that Draw leaves undrawn from being counted from
      // the previous value.
      p->drawnOpacity = -1;
      p->Draw(true);
      if (p->drawnOpacity > 0) ++drawn;
    }
  }
  EXPECT_EQ(updates, 30);
  EXPECT_EQ(drawn, 29);
}

TEST_F(PictureMotionTest, ShowOverThirtyFramesIsDrawnThirtyTimes) {
  Game_PictureShowArgs a = At(0, 0);
  a.frames = 30;
  ShowImage(1, "a.png", a);
  std::vector<int32_t> opacities;
  for (int i = 0; i < 31; ++i) {
    Update();
    Picture(1).Draw(true);
    opacities.push_back(Picture(1).drawnOpacity);
  }
  // With 30 frames the first update already gives 255 - 255 * 29 / 30 = 255 - 246 = 9, the 29th
  // gives 247 and the 30th reaches 255.
  EXPECT_EQ(opacities.front(), 255 - 255 * 29 / 30);  // already one step from the start
  EXPECT_EQ(opacities[29], 255);
  EXPECT_EQ(opacities[28], 255 - 255 * 1 / 30);
}

TEST_F(PictureMotionTest, QueuedCommandsRunInOrderAndASecondEraseDoesNothing) {
  ShowImage(1, "a.png", At(0, 0));
  Game_Picture& p = Picture(1);
  Game_PictureMoveArgs first;
  first.x = 10;
  first.delay = 2;
  Game_PictureMoveArgs second = first;
  second.x = 20;
  p.Move(first, false);
  p.Move(second, false);
  // With delay 2 neither move has run after two updates; the third runs both, so x ends at the
  // second's 20.
  Update(2);
  EXPECT_EQ(Picture(1).x, 0.0);
  Update();
  EXPECT_EQ(Picture(1).x, 20.0);  // both ran in this update, the second last
  EXPECT_TRUE(Picture(1).delayedCommands.empty());

  Picture(1).Erase(10, 0, kPictureKeepColourBit);
  // The instant erase is ignored while the 10-frame fading erase runs: the picture is not erased
  // and moveFrames stays 10.
  Picture(1).Erase(0, 0, kPictureKeepColourBit);
  EXPECT_FALSE(Picture(1).erased);
  EXPECT_EQ(Picture(1).moveFrames, 10);
}

TEST_F(PictureMotionTest, InstantEraseKeepsTheNameAndADelayedShowBringsThePictureBack) {
  ShowImage(1, "a.png", At(0, 0));
  Game_PictureShowArgs later = At(5, 5);
  later.delay = 1;
  // The delayed show is queued on picture 1, so the instant erase below keeps it in the list and
  // the second update applies the show at (5, 5).
  globals_->PictureList.Show(1, 1, "a.png", later, false, false);
  Picture(1).Erase(0, 0, kPictureKeepColourBit);
  EXPECT_TRUE(Picture(1).erased);
  EXPECT_FALSE(Picture(1).hidden);
  EXPECT_TRUE(globals_->PictureImages.releasedNames.empty());
  Update();  // still queued: the picture stays
  ASSERT_NE(globals_->PictureList.Find(1), nullptr);
  Update();
  EXPECT_FALSE(Picture(1).erased);
  EXPECT_EQ(Picture(1).x, 5.0);
}

TEST_F(PictureMotionTest, MoveOverNoFramesAndZoomGivenForOneAxisOnly) {
  ShowImage(1, "a.png", At(0, 0));
  Game_PictureMoveArgs m;
  m.x = 50;
  // Only zoomX is given, so both zooms stay at 100.
  m.zoomX = 50;  // zoom y kept: neither changes
  Picture(1).Move(m, false);
  EXPECT_EQ(Picture(1).zoomX, 100.0);
  Update();
  EXPECT_EQ(Picture(1).moveFramesLeft, -1);
  EXPECT_EQ(Picture(1).GetProperty(0), 50);
}

TEST_F(PictureMotionTest, MoveFourCornersStartsFromTheCoveredRectangle) {
  Game_PictureShowArgs a = At(100, 100);
  // Anchor 1 puts the 40x20 image's centre at (100, 100), so the covered rectangle spans x 80..120
  // and y 90..110, which are the corners the move starts from.
  a.anchor = 1;
  ShowImage(1, "a.png", a);
  Game_PictureMoveArgs m;
  m.corners = {0, 0, 10, 0, 0, 10, 10, 10};
  m.frames = 10;
  Picture(1).MoveFourCorners(m, false);
  const Game_Picture& p = Picture(1);
  EXPECT_TRUE(p.fourCorners);
  EXPECT_EQ(p.cornerXFrom, (std::array<double, 4>{80, 120, 80, 120}));
  EXPECT_EQ(p.cornerYFrom, (std::array<double, 4>{90, 90, 110, 110}));
  EXPECT_EQ(p.cornerX[1], 10.0);
}

TEST_F(PictureMotionTest, StringPictureMovesToTheFirstCorner) {
  // A string picture takes only the first corner, (30, 40), as its position and sets no
  // four-corner state.
  globals_->PictureList.ShowString(1, 1, "x", At(0, 0), false);
  Game_PictureMoveArgs m;
  m.corners = {30, 40, 0, 0, 0, 0, 0, 0};
  Picture(1).MoveFourCorners(m, false);
  EXPECT_FALSE(Picture(1).fourCorners);
  EXPECT_EQ(Picture(1).x, 30.0);
  EXPECT_EQ(Picture(1).y, 40.0);
}

TEST_F(PictureMotionTest, ShakeEndsAfterItsSwingsUnlessEndless) {
  Game_Picture& p = ShowImage(1, "a.png", At(0, 0));
  p.shakeX = 4;
  p.shakeCount = 3;
  p.shakeHalfPeriod = 2;
  p.shakePhase = 4;
  Update(11);
  EXPECT_EQ(Picture(1).shakeCount, 1);
  Update();
  EXPECT_EQ(Picture(1).shakeCount, 0);
  // A count of 100000 stays at 99999 or above through 40 updates, unlike the count of 3 that
  // reached 0 by the twelfth.
  Picture(1).shakeCount = 100000;
  Picture(1).shakePhase = 4;
  for (int i = 0; i < 40; ++i) {
    Update();
    EXPECT_GE(Picture(1).shakeCount, 99999);
  }
}

TEST_F(PictureMotionTest, CellAnimationOnceAndBouncing) {
  WriteImage("cells.png", 40, 10, {kRed});
  Game_PictureShowArgs a = At(0, 0);
  a.divisionsX = 4;
  Game_Picture& p = ShowImage(1, "cells.png", a);
  // Patterns 1 to 4 at interval 5 in mode 0 step every fifth update (after updates 5, 10 and 15),
  // then hold at 4 with the interval set to 0.
  p.animFirst = p.animPattern = 1;
  p.animLast = 4;
  p.animInterval = p.animCountdown = 5;
  p.animMode = 0;
  std::vector<int32_t> patterns;
  for (int i = 0; i < 25; ++i) {
    Update();
    patterns.push_back(Picture(1).pattern);
  }
  EXPECT_EQ(patterns[4], 2);
  EXPECT_EQ(patterns[9], 3);
  EXPECT_EQ(patterns[14], 4);
  EXPECT_EQ(patterns[24], 4);
  EXPECT_EQ(Picture(1).animInterval, 0);  // stopped

  Game_Picture& q = Picture(1);
  q.animPattern = 1;
  q.animInterval = q.animCountdown = 1;
  // Mode 2 at interval 1 steps each update and turns at both ends: 2, 3, 4, then back down to 1
  // and up again.
  q.animMode = 2;
  std::vector<int32_t> bounce;
  for (int i = 0; i < 8; ++i) {
    Update();
    bounce.push_back(Picture(1).animPattern);
  }
  EXPECT_EQ(bounce, (std::vector<int32_t>{2, 3, 4, 3, 2, 1, 2, 3}));
}

}  // namespace
}  // namespace picturetest
