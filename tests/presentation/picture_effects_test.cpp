// Picture effects stored by the effect codes, the copy and move of pictures and the mask
// flags.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "picture_fixture.h"

namespace {

using namespace picturetest;

// Numbers lists picture numbers in list order: the live ones when live is true, the erased ones
// otherwise.
class PictureEffectsTest : public PictureTest {
 protected:
  void SetUp() override { WriteImage("a.png", 8, 8, {kRed}); }
  Game_PictureList& list() { return globals_->PictureList; }
  std::vector<int32_t> Numbers(bool live) {
    std::vector<int32_t> out;
    for (const Game_Picture& p : list().pictures)
      if (p.erased != live) out.push_back(p.number);
    return out;
  }
};

TEST_F(PictureEffectsTest, ColourStrengthsArePackedAndClamped) {
  struct Case {
    // Each strength packs as 100 + p / 2, truncated and clamped to 0..200: 200 gives 200, -200
    // gives 0, -1 gives 100, 3 gives 101, and 500 or INT32_MAX give 200.
    int32_t p1, p2, p3, packed;
  } cases[] = {
      {200, 0, -200, 200 * 65536 + 100 * 256 + 0},
      {500, -999, -1, 200 * 65536 + 0 * 256 + 100},
      {INT32_MIN, INT32_MAX, 3, 0 * 65536 + 200 * 256 + 101},
  };
  Game_Picture& p = ShowImage(1, "a.png");
  for (const Case& c : cases) {
    list().ApplyEffect(1, 1, 0, c.p1, c.p2, c.p3, 30);
    EXPECT_EQ(p.flashColor, c.packed) << c.p1;
  }
}

TEST_F(PictureEffectsTest, FramesFollowTheFrameRate) {
  Game_Picture& p = ShowImage(1, "a.png");
  list().ApplyEffect(1, 1, 0, 200, 0, 0, 30);
  EXPECT_EQ(p.flashFrames, 30);
  // At a frame multiplier of 2, a 30-frame effect gets 15 frames left, while a count of 1 is kept
  // as it is.
  globals_->FrameMultiplier = 2;
  list().ApplyEffect(1, 1, 0, 200, 0, 0, 30);
  EXPECT_EQ(p.flashFramesLeft, 15);
  list().ApplyEffect(1, 1, 17, 200, 0, 0, 1);  // 0 and 1 stay as they are
  EXPECT_EQ(p.pulseFrames, 1);
}

TEST_F(PictureEffectsTest, RetimedEffectsStartWhereTheyStand) {
  Game_Picture& p = ShowImage(1, "a.png");
  // Ten frames towards 200 each, cut to 5 left, stand at 150 each; the new target of -200, 0, 0
  // packs as 0, 100, 100 and starts from 150s.
  list().ApplyEffect(1, 1, 1, 200, 200, 200, 10);  // towards (200, 200, 200)
  p.effectColorFramesLeft = 5;                     // half way: (150, 150, 150)
  list().ApplyEffect(1, 1, 1, -200, 0, 0, 10);
  EXPECT_EQ(p.effectColorFrom, 150 * 65536 + 150 * 256 + 150);
  EXPECT_EQ(p.effectColor, 0 * 65536 + 100 * 256 + 100);

  // A shift to (40, -20) over 4 frames with 1 frame left stands at three quarters, (30, -15), and
  // the next shift starts from there.
  list().ApplyEffect(1, 1, 2, 40, -20, 0, 4);
  p.shiftFramesLeft = 1;
  list().ApplyEffect(1, 1, 2, 0, 0, 0, 4);
  EXPECT_EQ(p.shiftXFrom, 30);
  EXPECT_EQ(p.shiftYFrom, -15);
}

// From rate 100 the zoom centre jumps to the new point; during a zoom it moves from where it
// stands.
TEST_F(PictureEffectsTest, ZoomCentreJumpsOnlyFromRate100) {
  Game_Picture& p = ShowImage(1, "a.png");
  // From rate 100 the centre (100, 50) becomes the start at once; half way to rate 200 the rate is
  // 150, and the centre then moves from (100, 50) towards (300, 250).
  list().ApplyEffect(1, 1, 4, 100, 50, 200, 10);
  EXPECT_EQ(p.zoomCenterXFrom, 100);
  EXPECT_EQ(p.zoomCenterYFrom, 50);
  EXPECT_EQ(p.zoomRateFrom, 100);
  p.zoomRateFramesLeft = 5;  // rate 150, centre still (100, 50)
  list().ApplyEffect(1, 1, 4, 300, 250, 100, 10);
  EXPECT_EQ(p.zoomRateFrom, 150);
  EXPECT_EQ(p.zoomCenterXFrom, 100);
  EXPECT_EQ(p.zoomCenterX, 300);
}

TEST_F(PictureEffectsTest, ResetLeavesFiltersMasksAndMovies) {
  Game_Picture& p = ShowImage(1, "a.png");
  // Many effect codes are applied first, then code 25 resets them while keeping the masked flag.
  for (int32_t code : {0, 2, 3, 5, 7, 8, 11, 12, 13, 14, 17}) {
    list().ApplyEffect(1, 1, code, 20, 30, 4, 6);
  }
  p.masked = 1;
  list().ApplyEffect(1, 1, 25, 0, 0, 0, 0);
  const Game_Picture fresh;
  EXPECT_EQ(p.flashFramesLeft, 0);
  EXPECT_EQ(p.shakeCount, 0);
  EXPECT_EQ(p.blinkPeriod, 0);
  EXPECT_EQ(p.animInterval, 0);
  EXPECT_EQ(p.extraZoomX, 100);
  EXPECT_EQ(p.zoomRate, 100);
  EXPECT_EQ(p.effectColor, kPictureNeutralColour);
  EXPECT_FALSE(p.extraZoomActive || p.extraAngleActive || p.pivotActive);
  EXPECT_EQ(p.masked, 1);
  // Drawn as a fresh picture would be.
  ClearScreen();
  p.Draw(true);
  EXPECT_EQ(Pixel(3, 3), kRed);
}

TEST_F(PictureEffectsTest, FiltersIgnoreStringAndShapePictures) {
  list().ShowString(1, 1, "text", At(0, 0), false);
  Game_PictureShowArgs a = At(0, 0);
  a.divisionsX = a.divisionsY = 10;
  list().Show(2, 2, "<SQUARE>", a, false, true);
  for (int32_t code : {21, 22, 23, 24, 26}) list().ApplyEffect(1, 2, code, 10, 20, 30, 40);
  EXPECT_TRUE(Picture(1).colorFilters.empty());
  EXPECT_TRUE(Picture(2).colorFilters.empty());
}

TEST_F(PictureEffectsTest, UnknownCodesAndRangesTouchNothing) {
  Game_Picture& p = ShowImage(1, "a.png");
  // A full copy is taken so the fields can be compared after unknown codes (99, -5) and a range
  // whose first is above its last.
  const Game_Picture before = p;
  list().ApplyEffect(1, 1, 99, 1, 2, 3, 4);
  list().ApplyEffect(1, 1, -5, 1, 2, 3, 4);
  list().ApplyEffect(2, 1, 0, 1, 2, 3, 4);  // first above last
  EXPECT_EQ(p.flashFrames, before.flashFrames);
  EXPECT_EQ(p.effectColor, before.effectColor);
}

// Each case lists the pictures shown, the target range, copy or move, and the expected live and
// erased numbers in list order.
struct CopyCase {
  const char* what;
  std::vector<int32_t> existing;
  int32_t first, last;
  bool move;
  std::vector<int32_t> live, erased;
};

TEST_F(PictureEffectsTest, CopyAndMoveOntoARange) {
  const CopyCase cases[] = {
      {"onto 10..12 over 10 and 11", {5, 10, 11, 20}, 10, 12, false, {5, 10, 11, 12, 20}, {10, 11}},
      {"moved onto 10..12", {5, 10, 20}, 10, 12, true, {10, 11, 12, 20}, {5, 10}},
      {"onto itself does nothing", {5}, 5, 5, false, {5}, {}},
      {"onto 5..6 replaces itself", {5}, 5, 6, false, {5, 6}, {5}},
      {"below every picture", {5, 9}, 1, 2, false, {1, 2, 5, 9}, {}},
      {"upward from first when last is smaller", {5}, 7, 6, false, {5, 7, 8}, {}},
      {"a missing source", {4, 6}, 10, 11, false, {4, 6}, {}},
  };
  for (const CopyCase& c : cases) {
    list().Clear(false);
    for (int32_t n : c.existing) ShowImage(n, "a.png", At(n, 0));
    // Picture 5 is tagged with a 9-frame flash so its copies can be recognised; code 15 copies
    // from the number in p1, and code 16 moves it.
    list().ApplyEffect(5, 5, 0, 200, 0, 0, 9);
    list().ApplyEffect(c.first, c.last, c.move ? 16 : 15, 5, 0, 0, 0);
    EXPECT_EQ(Numbers(true), c.live) << c.what;
    EXPECT_EQ(Numbers(false), c.erased) << c.what;
    const bool hasSource = std::find(c.existing.begin(), c.existing.end(), 5) != c.existing.end();
    // Copies run upward from first over |last - first| + 1 numbers, so 7..6 gives 7 and 8.
    const int32_t count = std::abs(c.last - c.first) + 1;
    for (const Game_Picture& p : list().pictures) {
      if (hasSource && !p.erased && p.number >= c.first && p.number < c.first + count) {
        EXPECT_EQ(p.x, 5.0) << c.what << " " << p.number;  // a copy of picture 5
        EXPECT_EQ(p.flashFrames, 9) << c.what << " " << p.number;
      }
    }
  }
}

// A picture that a copy replaces while it fades out finishes its fade behind the copy, and
// a second copy over the same numbers keeps the list in number order.
TEST_F(PictureEffectsTest, ACopyOntoAFadingPictureLetsItFinishItsFade) {
  const auto numbers = [this] {
    std::vector<int32_t> out;
    for (const Game_Picture& p : list().pictures) out.push_back(p.number);
    return out;
  };
  ShowImage(5, "a.png", At(5, 0));
  ShowImage(10, "a.png", At(10, 0));
  // Picture 10 starts a 10-frame fade; after 2 updates two copies over 10..11 place a new 10 ahead
  // of the fading one, which has 7 frames left after one more update and is gone after 7 more.
  Picture(10).Erase(10, 0, kPictureKeepColourBit);
  Update(2);
  list().ApplyEffect(10, 11, 15, 5, 0, 0, 0);
  list().ApplyEffect(10, 11, 15, 5, 0, 0, 0);
  Update();
  ASSERT_EQ(numbers(), (std::vector<int32_t>{5, 10, 10, 11}));
  const Game_Picture& fading = list().pictures[2];
  EXPECT_TRUE(fading.erasing);
  EXPECT_FALSE(fading.erased);
  EXPECT_EQ(fading.x, 10.0);
  EXPECT_EQ(fading.moveFramesLeft, 7);
  Update(7);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{5, 10, 11}));
  EXPECT_EQ(Picture(10).x, 5.0);
}

// A copy's cut view belongs to the source; the copy makes its own.
TEST_F(PictureEffectsTest, CopiesDrawLikeTheirSource) {
  // The cut part is narrower than the 8-pixel image, so a moved copy shows red at x = 0 and black
  // at x = 4, just as its source does.
  ShowImage(5, "<CUT/X2-6/Y0-8>a.png", At(0, 0));
  ClearScreen();
  Picture(5).Draw(true);
  list().ApplyEffect(6, 6, 16, 5, 0, 0, 0);  // moved
  list().Update();
  ClearScreen();
  Picture(6).Draw(true);
  EXPECT_EQ(Pixel(0, 0), kRed);
  EXPECT_EQ(Pixel(4, 0), kBlack);
}

TEST_F(PictureEffectsTest, MaskFlagsOverARange) {
  for (int32_t n : {-3, 1, 50, 100, 101}) ShowImage(n, "a.png");
  // Code 1001 marks the pictures numbered 1..100 inclusive, which leaves -3 and 101 unmarked; code
  // 1002 over an almost full int32 range clears every mark.
  list().ApplyEffect(1, 100, 1001, 0, 0, 0, 0);
  std::vector<int32_t> masked;
  for (const Game_Picture& p : list().pictures)
    if (p.masked == 1) masked.push_back(p.number);
  EXPECT_EQ(masked, (std::vector<int32_t>{1, 50, 100}));
  list().ApplyEffect(-2147483647, 2147483646, 1002, 0, 0, 0, 0);
  for (const Game_Picture& p : list().pictures) EXPECT_EQ(p.masked, 0);
}

}  // namespace
