// Showing pictures: the delay, the fade-in, carrying a running change over, the anchor
// correction, shape keywords, cuts, division checks and four-corner shows.
#include <gtest/gtest.h>

#include "picture_fixture.h"

namespace picturetest {
namespace {

class PictureShowTest : public PictureTest {};

// With delay 3 the show is queued and the picture stays hidden; it runs in the fourth update after
// the call, and the queue is then empty.
TEST_F(PictureShowTest, DelayedShowRunsInTheThirdUpdateAfterItsFrame) {
  WriteImage("a.png", 4, 4, {kRed});
  Game_PictureShowArgs a = At(7, 0);
  a.delay = 3;
  globals_->PictureList.Show(1, 1, "a.png", a, false, false);
  EXPECT_TRUE(Picture(1).hidden);
  Update(3);  // the frame's own update, then two more
  EXPECT_TRUE(Picture(1).hidden);
  Update();
  EXPECT_FALSE(Picture(1).hidden);
  EXPECT_EQ(Picture(1).x, 7.0);
  EXPECT_TRUE(Picture(1).delayedCommands.empty());
}

// Over 30 frames the opacity starts at 0 and reaches 255; with 0 frames the picture is at 255 at
// once.
TEST_F(PictureShowTest, NewPictureFadesInOverItsFrames) {
  WriteImage("a.png", 4, 4, {kRed});
  Game_PictureShowArgs a = At(0, 0);
  a.frames = 30;
  Game_Picture& p = ShowImage(1, "a.png", a);
  EXPECT_EQ(p.Shown(p.opacity, p.opacityFrom), 0);
  Update(30);
  EXPECT_EQ(Picture(1).GetProperty(5), 255);
  a.frames = 0;
  EXPECT_EQ(ShowImage(2, "a.png", a).GetProperty(5), 255);
}

TEST_F(PictureShowTest, ShowingAMovingPictureStartsFromWhereItIs) {
  WriteImage("a.png", 4, 4, {kRed});
  ShowImage(1, "a.png", At(0, 0));
  Game_PictureMoveArgs m;
  m.x = 100;
  m.frames = 10;
  Picture(1).Move(m, false);
  Update(5);
  ASSERT_EQ(Picture(1).moveFramesLeft, 5);
  // The counter advances one frame step before the carry-over: 100 + (0 - 100) * 4 / 10.
  Game_PictureShowArgs again = At(300, 0);
  again.frames = 10;
  // The new show takes the current shown position as its start and 300 as its target.
  ShowImage(1, "a.png", again);
  EXPECT_EQ(Picture(1).xFrom, 60.0);
  EXPECT_EQ(Picture(1).x, 300.0);
}

TEST_F(PictureShowTest, ChangedAnchorKeepsTheDrawnPlace) {
  WriteImage("wide.png", 64, 8, {kRed});
  Game_PictureShowArgs a = At(100, 50);
  a.zoomX = a.zoomY = 200;
  ShowImage(1, "wide.png", a);
  a.anchor = 1;  // centre instead of top-left, at 200 %: the start moves by 32 * 2
  a.frames = 10;
  ShowImage(1, "wide.png", a);
  // The height changes the same way: 50 + (8 / 2) × 2 = 58.
  EXPECT_EQ(Picture(1).xFrom, 164.0);
  EXPECT_EQ(Picture(1).yFrom, 58.0);
}

// One shape name with its expected kind, parameter and fill, and whether the picture ends erased
// and an error is reported.
struct ShapeCase {
  const char* name;
  int32_t kind, param, filled;
  bool erased, reported;
};

// Every case reuses slot 1, so a rejected name leaves the previous case's values: <TRI-SIDEWAYS>
// keeps parameter 2 from <TRI-LEFT>, and the last two keep kind 5 and 123456 from <GRADY-123-456>.
// A gradient's parameter joins its two triples, as 900 and 009 give 900009.
TEST_F(PictureShowTest, ShapeKeywords) {
  const ShapeCase cases[] = {
      {"<SQUARE>", 0, -1, 1, false, false},
      {"<SQUARE>FRAME", 0, -1, 0, false, false},
      {"<LINE>FRAME", 1, -1, 1, false, false},
      {"<CIRCLE>FRAME", 2, -1, 0, false, false},
      {"<TRI-LEFT>", 3, 2, 1, false, false},
      {"<TRI-SIDEWAYS>", 3, 2, 1, false, true},  // the direction stays as it was
      {"<GRADX-900-009>", 4, 900009, 1, false, false},
      {"<GRADY-123-456>", 5, 123456, 1, false, false},
      {"<GRADX-900-09>", 5, 123456, 1, true, true},  // 14 characters
      {"<HEXAGON>", 5, 123456, 1, true, true},
  };
  for (const ShapeCase& c : cases) {
    Game_PictureShowArgs a = At(0, 0);
    a.divisionsX = 100;
    a.divisionsY = 60;
    globals_->PictureList.Show(1, 1, c.name, a, false, true);
    const Game_Picture& p = Picture(1);
    EXPECT_EQ(p.shapeKind, c.kind) << c.name;
    EXPECT_EQ(p.shapeParam, c.param) << c.name;
    EXPECT_EQ(p.shapeFilled, c.filled) << c.name;
    EXPECT_EQ(p.erased, c.erased) << c.name;
    EXPECT_EQ(!TakeError().empty(), c.reported) << c.name;
    // Only a picture that was not erased keeps the 100-pixel width.
    if (!c.erased) {
      EXPECT_EQ(p.divisionsX, 100) << c.name;
    }
  }
}

TEST_F(PictureShowTest, CutTagShowsAPartOfTheImage) {
  WriteImage("pic.png", 60, 30, {kRed});
  // X10-50 gives cutX 10 and width 50 - 10 = 40, Y0-20 a height of 20; the cell takes the cut size
  // and the tag is removed from the name.
  const Game_Picture& p = ShowImage(1, "<CUT/X10-50/Y0-20>pic.png");
  EXPECT_EQ(p.cutOn, 1);
  EXPECT_EQ(p.imageName, "pic.png");
  EXPECT_EQ(p.cutX, 10);
  EXPECT_EQ(p.cutWidth, 40);
  EXPECT_EQ(p.cutHeight, 20);
  EXPECT_EQ(p.cellWidth, 40);
  EXPECT_EQ(p.cellHeight, 20);
  // The cut from 30 to 500 is narrowed to the 60-pixel image: 60 - 30 = 30.
  const Game_Picture& wide = ShowImage(2, "<CUT/X30-500/Y0-20>pic.png");
  EXPECT_EQ(wide.cutWidth, 30);  // narrowed to the image
  EXPECT_EQ(wide.cellWidth, 30);
}

TEST_F(PictureShowTest, DivisionChecks) {
  WriteImage("a.png", 10, 10, {kRed});
  Game_PictureShowArgs a = At(0, 0);
  a.divisionsX = a.divisionsY = 100;
  // 100 × 100 divisions make 10000 cells, which erases the picture and reports the error.
  EXPECT_TRUE(ShowImage(1, "a.png", a).erased);
  EXPECT_NE(TakeError().find("10000個以上"), std::string::npos);
  a.divisionsX = 0;
  a.divisionsY = 5;
  EXPECT_EQ(ShowImage(2, "a.png", a).divisionsX, 1);
  EXPECT_EQ(TakeError(), "");  // reported in test play only
  globals_->TestPlayMode = 1;
  EXPECT_EQ(ShowImage(3, "a.png", a).divisionsY, 5);
  EXPECT_NE(TakeError().find("0以下"), std::string::npos);
}

// Pattern 3 lies beyond the two cells: the error is reported, the picture stays shown, and the
// requested 20 frames are not set.
TEST_F(PictureShowTest, PatternBeyondTheCellsIsReportedAndLeavesTheCounters) {
  WriteImage("a.png", 10, 10, {kRed});
  Game_PictureShowArgs a = At(0, 0);
  a.divisionsX = 2;
  a.pattern = 3;
  a.frames = 20;
  const Game_Picture& p = ShowImage(1, "a.png", a);
  EXPECT_NE(TakeError().find("ID1 パターン3(Max2)"), std::string::npos);
  EXPECT_FALSE(p.erased);
  EXPECT_EQ(p.moveFrames, 0);
}

TEST_F(PictureShowTest, FourCornersStartFromTheLastDrawnBox) {
  WriteImage("a.png", 100, 50, {kRed});
  globals_->BasicData.settingWords[Game_BasicData::kWordVersion] = 312;
  ShowImage(1, "a.png", At(10, 20));
  // Drawing records the box that the four-corner show then starts from.
  Picture(1).Draw(false);
  Game_PictureShowArgs a;
  a.corners = {0, 0, 200, 0, 0, 100, 200, 100};
  a.frames = 10;
  a.zoomX = 50;
  a.angle = 900;
  globals_->PictureList.ShowFourCorners(1, 1, "a.png", a, false);
  const Game_Picture& p = Picture(1);
  EXPECT_TRUE(p.fourCorners);
  EXPECT_EQ(p.cornerX[3], 200.0);
  // The change was settled, so the starts are the drawn box's corners.
  EXPECT_EQ(p.cornerXFrom[0], 10.0);
  // The 100 × 50 image at (10, 20) has its bottom-right corner at (110, 70).
  EXPECT_EQ(p.cornerXFrom[3], 110.0);
  EXPECT_EQ(p.cornerYFrom[3], 70.0);
  EXPECT_EQ(p.zoomX, 100.0);  // version 312 and later ignore zoom and angle
  EXPECT_EQ(p.angle, 0);
}

TEST_F(PictureShowTest, FourCornersKeepZoomAndAngleBeforeVersion312) {
  WriteImage("a.png", 10, 10, {kRed});
  globals_->BasicData.settingWords[Game_BasicData::kWordVersion] = 311;
  // GameDataVersion reads the version from the setting word set above.
  ASSERT_EQ(globals_->BasicData.GameDataVersion(), 311);
  Game_PictureShowArgs a;
  a.zoomX = 50;
  a.angle = 900;
  globals_->PictureList.ShowFourCorners(1, 1, "a.png", a, false);
  EXPECT_EQ(Picture(1).zoomX, 50.0);
  EXPECT_EQ(Picture(1).angle, 900);
}

}  // namespace
}  // namespace picturetest
