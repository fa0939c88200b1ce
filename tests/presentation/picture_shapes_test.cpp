// Shape, window-skin and string pictures drawn on the headless back screen.
#include <cmath>
#include <vector>

#include "picture_fixture.h"

namespace {

using namespace picturetest;

constexpr int kCell = 4;  // skin cells are 4 x 4

class PictureShapesTest : public PictureTest {
 protected:
  Game_Picture& Shape(const std::string& name, int x, int y, int w, int h, int anchor = 0,
                      int zoomX = 100, int angle = 0) {
    Game_PictureShowArgs a = At(x, y);
    a.divisionsX = w;
    a.divisionsY = h;
    a.anchor = anchor;
    a.zoomX = zoomX;
    a.angle = angle;
    globals_->PictureList.Show(1, 1, name, a, false, true);
    Game_Picture& p = Picture(1);
    ClearScreen();
    p.Draw(true);
    return p;
  }
  // A 12 x 12 skin image: cell k (row by row) filled with Colour(k); cell 1 (the top edge)
  // split into a left half Colour(1) and a right half kHalf.
  static uint32_t Colour(int k) { return Gfx_MakeColor(20 * k + 10, 100, 200 - 20 * k); }
  static constexpr uint32_t kHalf = 0xFF123456u;
  void WriteSkin() {
    std::vector<uint32_t> px(144);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        const int k = y / kCell * 3 + x / kCell;
        px[static_cast<size_t>(y * 12 + x)] = k == 1 && x % kCell >= 2 ? kHalf : Colour(k);
      }
    WriteImage("skin.png", 12, 12, px);
  }
  static int Count(uint32_t colour, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) n += Pixel(x, y) == colour ? 1 : 0;
    return n;
  }
};

TEST_F(PictureShapesTest, SquareCoversItsAnchoredBoxAndFrameIsAnOutline) {
  Shape("<SQUARE>", 200, 150, 100, 60, 1);
  EXPECT_EQ(Count(kWhite, 150, 120, 250, 180), 100 * 60);
  EXPECT_EQ(Count(kWhite, 0, 0, 640, 480), 100 * 60);

  Shape("<SQUARE>FRAME", 200, 150, 100, 60, 1);
  EXPECT_EQ(Pixel(150, 150), kWhite);
  EXPECT_EQ(Pixel(249, 179), kWhite);
  EXPECT_EQ(Pixel(200, 150), kBlack);
  EXPECT_EQ(Count(kWhite, 0, 0, 640, 480), 2 * 100 + 2 * 58);
}

TEST_F(PictureShapesTest, LineIsOnePixelThickAndShapesIgnoreTheirAngle) {
  Shape("<LINE>", 150, 120, 100, 60);
  EXPECT_EQ(Pixel(150, 120), kWhite);
  EXPECT_EQ(Count(kWhite, 0, 0, 640, 480), 100);  // one pixel a column, the end excluded

  Shape("<TRI-UP>", 10, 10, 40, 20);
  const int upright = Count(kWhite, 0, 0, 640, 480);
  EXPECT_EQ(Pixel(30, 28), kWhite);  // the base at the bottom
  EXPECT_EQ(Pixel(11, 11), kBlack);
  Shape("<TRI-UP>", 10, 10, 40, 20, 0, 100, 450);
  EXPECT_EQ(Count(kWhite, 0, 0, 640, 480), upright);
  EXPECT_EQ(Count(kWhite, 10, 10, 50, 30), upright);
}

TEST_F(PictureShapesTest, GradientStripsFollowTheIntegerRule) {
  Shape("<GRADX-900-009>", 0, 0, 10, 4);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Pixel(i, 2), Gfx_MakeColor(255 - i * 255 / 10, 0, i * 255 / 10)) << i;
  }
  EXPECT_EQ(Pixel(10, 2), kBlack);  // the closing box has no width
  Shape("<GRADY-090-900>", 0, 0, 3, 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Pixel(1, i), Gfx_MakeColor(i * 255 / 5, 255 - i * 255 / 5, 0)) << i;
  }
}

// Two billion logical pixels wide: only the strips on the screen are drawn, within the frame.
TEST_F(PictureShapesTest, HugeGradientIsDrawnWithinOneFrame) {
  Shape("<GRADX-900-009>", -1000000000, 0, 2000000000, 4);
  const int64_t i = 1000000000, n = 2000000000;
  EXPECT_EQ(Pixel(0, 1),
            Gfx_MakeColor(static_cast<int>(255 - i * 255 / n), 0, static_cast<int>(i * 255 / n)));
  EXPECT_EQ(Pixel(639, 1), Gfx_MakeColor(static_cast<int>(255 - (i + 639) * 255 / n), 0,
                                         static_cast<int>((i + 639) * 255 / n)));
}

TEST_F(PictureShapesTest, SkinSpreadsItsNineCells) {
  WriteSkin();
  Shape("skin.png", 0, 0, 3 * kCell, 3 * kCell);  // every edge exactly one cell long
  for (int k = 0; k < 9; ++k) {
    const int x = k % 3 * kCell, y = k / 3 * kCell;
    EXPECT_EQ(Pixel(x, y + 1), Colour(k)) << k;
  }
  EXPECT_EQ(Pixel(kCell + 3, 1), kHalf);

  // Six cells wide: the top edge is stretched over 16 pixels, its halves 8 each.
  Shape("skin.png", 0, 0, 6 * kCell, 3 * kCell);
  EXPECT_EQ(Count(Colour(1), kCell, 0, 5 * kCell, 1), 8);
  EXPECT_EQ(Pixel(6 * kCell - 1, 0), Colour(2));

  // A negative zoom lays the box out to the left, unmirrored.
  Shape("skin.png", 3 * kCell + 20, 0, 3 * kCell, 3 * kCell, 0, -100);
  EXPECT_EQ(Pixel(20, 1), Colour(0));
  EXPECT_EQ(Pixel(20 + 3 * kCell - 1, 1), Colour(2));
}

// Tiled edges: the pattern is centred by ((R - W - L) mod 2W) / 2, 0 at 3W and W/2 at 4W.
TEST_F(PictureShapesTest, TiledSkinOffsets) {
  WriteSkin();
  Game_PictureShowArgs a = At(0, 0);
  a.divisionsX = 3 * kCell;
  a.divisionsY = 3 * kCell;
  a.flags = kPictureFlagOption200;
  globals_->PictureList.Show(1, 1, "skin.png", a, false, true);
  ClearScreen();
  Picture(1).Draw(true);
  EXPECT_EQ(Pixel(kCell, 1), Colour(1));
  a.divisionsX = 4 * kCell;
  globals_->PictureList.Show(1, 1, "skin.png", a, false, true);
  ClearScreen();
  Picture(1).Draw(true);
  EXPECT_EQ(Pixel(kCell, 1), kHalf);  // shifted by half a cell
  EXPECT_EQ(Pixel(kCell + 2, 1), Colour(1));
}

TEST_F(PictureShapesTest, SkinWithoutNineCellsDrawsNothing) {
  WriteImage("tiny.png", 2, 2, {kRed});
  Shape("tiny.png", 0, 0, 30, 30);
  EXPECT_EQ(Count(kBlack, 0, 0, 40, 40), 40 * 40);
}

// A string picture turns about its box centre: at 180 degrees its text origin is the
// box's bottom-right corner.
TEST_F(PictureShapesTest, RotatedStringKeepsItsCentre) {
  Game_PictureShowArgs a = At(100, 80);
  globals_->PictureList.ShowString(1, 1, "Turn", a, false);
  Game_Picture& p = Picture(1);
  ClearScreen();
  p.Draw(true);
  ASSERT_GT(p.cellWidth, 0);
  EXPECT_FLOAT_EQ(p.text.OriginX, 100.0f);
  EXPECT_FLOAT_EQ(p.text.OriginY, 80.0f);
  a.angle = 1800;
  globals_->PictureList.ShowString(1, 1, "Turn", a, false);
  ClearScreen();
  p.Draw(true);
  EXPECT_NEAR(p.text.OriginX, 100.0 + p.cellWidth, 1e-3);
  EXPECT_NEAR(p.text.OriginY, 80.0 + p.cellHeight, 1e-3);
}

}  // namespace
