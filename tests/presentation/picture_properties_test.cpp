// Picture properties as the variable command reads them, and the mouse test against an
// independent point-in-polygon test.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "picture_fixture.h"

namespace picturetest {
namespace {

class PicturePropertiesTest : public PictureTest {
 protected:
  PicturePropertiesTest() { WriteImage("a.png", 40, 20, {kRed}); }
};

// Six updates of a ten-frame move from x 0 to 100 put the shown value at 100 × 6 / 10 = 60, which
// code 0 reports while the picture does not follow the map.
TEST_F(PicturePropertiesTest, PositionIsTheShownValueLessTheMapScroll) {
  ShowImage(1, "a.png", At(0, 0));
  Game_PictureMoveArgs m;
  m.x = 100;
  m.frames = 10;
  Picture(1).Move(m, false);
  // Six updates leave four of the ten frames to run, so the change is part way and the shown value
  // is between its start and its target.
  Update(6);
  EXPECT_EQ(Picture(1).GetProperty(0), 60);
  Picture(1).followsMap = true;
  globals_->GameMap.scrollX = 400;
  EXPECT_EQ(Picture(1).GetProperty(0), -40);
}

// Code 7 gives 150, the zoomY set at show, while zoomX is left at its default; once zoomX is 120
// it gives 120.
TEST_F(PicturePropertiesTest, ZoomWidthAndUnknownCodes) {
  Game_PictureShowArgs a = At(0, 0);
  a.zoomY = 150;
  Game_Picture& p = ShowImage(1, "a.png", a);
  EXPECT_EQ(p.GetProperty(7), 150);
  // Setting the start along with the target leaves no change running, so the shown zoom is exactly
  // 120.
  p.zoomX = p.zoomXFrom = 120;
  EXPECT_EQ(p.GetProperty(7), 120);
  EXPECT_EQ(p.GetProperty(2), 40);  // an image's cell width at any zoom
  // These codes give -1 for a plain image picture; the four-corner picture below gives real values
  // for 13 and 20.
  for (int code : {13, 20, 23, -1}) EXPECT_EQ(p.GetProperty(code), -1) << code;
  EXPECT_EQ(p.GetProperty(10), -1);  // not a string picture

  // A shape takes its size from the divisions, so code 2 reports 320 × 50 / 100 = 160, the width
  // scaled by zoomX.
  Game_PictureShowArgs skin = At(0, 0);
  skin.divisionsX = 320;
  skin.divisionsY = 100;
  skin.zoomX = 50;
  globals_->PictureList.Show(2, 2, "<SQUARE>", skin, false, true);
  EXPECT_EQ(Picture(2).GetProperty(2), 160);
}

TEST_F(PicturePropertiesTest, ShownUntilTheLastFrameOfAFade) {
  ShowImage(1, "a.png", At(0, 0));
  // The erase runs over three frames, and code 9 keeps reading 1 for as long as any frame of the
  // fade is left.
  Picture(1).Erase(3, 0, kPictureKeepColourBit);
  EXPECT_EQ(Picture(1).GetProperty(9), 1);
  Update(2);
  EXPECT_EQ(Picture(1).GetProperty(9), 1);
  // The last frame is set directly rather than run by a third update.
  Picture(1).moveFramesLeft = 0;
  EXPECT_EQ(Picture(1).GetProperty(9), 0);
}

// Crossing-number test of a point against a polygon.
bool Inside(const std::vector<std::array<double, 2>>& poly, double x, double y) {
  // An edge counts when y falls between its end heights and the crossing with that edge lies right
  // of x; an odd count means inside. The strict > on both ends keeps a vertex shared by two edges
  // from being counted twice, and ensures that the division only runs when the two heights differ.
  bool in = false;
  // j trails i and starts at the last vertex, so the closing edge from last to first is included.
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const auto& a = poly[i];
    const auto& b = poly[j];
    if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) {
      in = !in;
    }
  }
  return in;
}

double EdgeDistance(const std::vector<std::array<double, 2>>& poly, double x, double y) {
  double best = 1e9;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const double ax = poly[j][0], ay = poly[j][1], bx = poly[i][0], by = poly[i][1];
    const double dx = bx - ax, dy = by - ay;
    // t is the projection of the point onto the edge, clamped to 0..1 so the nearest point stays
    // on the segment rather than on its line.
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    best = std::min(best, std::hypot(x - (ax + t * dx), y - (ay + t * dy)));
  }
  return best;
}

// A 200 × 100 image is anchored at its centre (320, 240) and turned; its outline is built here by
// rotating the corner offsets and checked against GetProperty(8) at random points.
TEST_F(PicturePropertiesTest, MouseOverARotatedPictureMatchesACrossingNumberTest) {
  WriteImage("big.png", 200, 100, {kRed});
  Game_PictureShowArgs a = At(320, 240);
  a.anchor = 1;
  a.angle = 300;  // 30 degrees
  Game_Picture& p = ShowImage(1, "big.png", a);
  // The angle is in tenths of a degree, so 300 becomes 300 × π / 1800 radians.
  const double r = 300 * 3.1415926535 / 1800;
  const double cx = 320, cy = 240;
  std::vector<std::array<double, 2>> poly;
  for (auto [dx, dy] : {std::pair{-100, -50}, {100, -50}, {100, 50}, {-100, 50}}) {
    poly.push_back(
        {cx + std::cos(r) * dx - std::sin(r) * dy, cy + std::sin(r) * dx + std::cos(r) * dy});
  }
  // A fixed seed gives the same 300 points each run.
  std::mt19937 random(11);
  int checked = 0;
  while (checked < 300) {
    const double x = random() % 640, y = random() % 480;
    // Points nearer than 2 pixels to an edge are skipped, where rounding in either test could tip
    // the result.
    if (EdgeDistance(poly, x, y) < 200.0 / 100) continue;  // at least L / 100 from each edge
    globals_->GameInput.mouseX = static_cast<int32_t>(x);
    globals_->GameInput.mouseY = static_cast<int32_t>(y);
    ASSERT_EQ(p.GetProperty(8), Inside(poly, x, y) ? 1 : 0) << x << "," << y;
    ++checked;
  }
  // Version 229 tests the unrotated box.
  globals_->BasicData.settingWords[Game_BasicData::kWordVersion] = 229;
  // Relative to the centre this point is (-100, -48): within the unturned half-sizes 100 and 50,
  // but turned back by 30 degrees its x is about -110.6, beyond 100.
  globals_->GameInput.mouseX = 220;
  globals_->GameInput.mouseY = 192;  // inside the box, outside the turned picture
  EXPECT_EQ(p.GetProperty(8), 1);
  globals_->BasicData.settingWords[Game_BasicData::kWordVersion] = 230;
  EXPECT_EQ(p.GetProperty(8), 0);
}

// The copy key takes the text of the string picture last in list order under the mouse,
// among those drawn visible.
TEST_F(PicturePropertiesTest, TextUnderTheMouseIsTheLastVisibleStringPicture) {
  Game_PictureList& list = globals_->PictureList;
  list.ShowString(1, 1, "lower text", At(10, 10), false);
  list.ShowString(2, 2, "upper text", At(10, 10), false);
  list.ShowString(3, 3, "never drawn", At(10, 10), false);
  ShowImage(4, "a.png", At(10, 10));  // an image picture has no text
  // Picture 3 is later in list order than picture 2 but is never given an opacity, so it is passed
  // over.
  for (int32_t n : {1, 2, 4}) Picture(n).drawnOpacity = 255;
  globals_->GameInput.mouseX = 14;
  globals_->GameInput.mouseY = 14;
  std::string text;
  ASSERT_TRUE(TextOfPictureUnderMouse(text));
  EXPECT_EQ(text, "upper text");
  Picture(2).drawnOpacity = 0;  // faded out
  ASSERT_TRUE(TextOfPictureUnderMouse(text));
  EXPECT_EQ(text, "lower text");
  // At x 600 no picture lies under the mouse, and the call returns false.
  globals_->GameInput.mouseX = 600;
  EXPECT_FALSE(TextOfPictureUnderMouse(text));
}

// The corners are four (x, y) pairs: top-left, top-right, bottom-left, bottom-right.
TEST_F(PicturePropertiesTest, MouseOverAFourCornerPicture) {
  Game_PictureShowArgs a;
  a.corners = {100, 100, 300, 120, 90, 250, 310, 260};
  globals_->PictureList.ShowFourCorners(1, 1, "a.png", a, false);
  Game_Picture& p = Picture(1);
  // The outline lists the corners round the edge, swapping the last two pairs so its edges do not
  // cross.
  const std::vector<std::array<double, 2>> poly{{100, 100}, {300, 120}, {310, 260}, {90, 250}};
  std::mt19937 random(5);
  int checked = 0;
  while (checked < 200) {
    const double x = random() % 400, y = random() % 350;
    if (EdgeDistance(poly, x, y) < 3.0) continue;
    globals_->GameInput.mouseX = static_cast<int32_t>(x);
    globals_->GameInput.mouseY = static_cast<int32_t>(y);
    ASSERT_EQ(p.GetProperty(8), Inside(poly, x, y) ? 1 : 0) << x << "," << y;
    ++checked;
  }
  // The plain picture above gave -1 for codes 13 and 20; this four-corner picture gives 100 and
  // 260.
  EXPECT_EQ(p.GetProperty(13), 100);
  EXPECT_EQ(p.GetProperty(20), 260);
}

}  // namespace
}  // namespace picturetest
