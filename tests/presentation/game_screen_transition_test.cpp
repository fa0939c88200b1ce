#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "game_globals.h"
#include "platform/gfx.h"
#include "presentation/game_screen.h"

namespace {

bool Exists(int32_t graph) {
  int w = 0, h = 0;
  return Gfx_GetSize(graph, &w, &h) == 0;
}

// A 4 x 4 game screen, black, with the work screens made at that size and the captured
// screen white.
class Transition : public ::testing::Test {
 protected:
  void SetUp() override {
    Gfx_DeleteAllGraphs(0);
    ASSERT_EQ(Gfx_SetGraphMode(4, 4, 32, 60), 0);
    Gfx_SetBlendMode(0, 255);
    globals_->ScreenWidth = 4;
    globals_->ScreenHeight = 4;
    screen().CreateWorkScreens();
    ASSERT_GT(screen().captureScreen, 0);
    ASSERT_GT(screen().workScreen2, 0);
    FillCapture(0xFFFFFFFF);
  }
  void TearDown() override { Gfx_DeleteAllGraphs(0); }

  Game_Screen& screen() { return globals_->GameScreen; }
  Game_Globals& globals() { return *globals_; }
  void FillCapture(uint32_t colour) {
    Gfx_SetDrawScreen(screen().captureScreen);
    Gfx_DrawBox(0, 0, 4, 4, colour, 1);
    Gfx_SetDrawScreen(kGfxBackScreen);
  }
  // One drawn frame: cleared screen, the transition, then the frame loop's countdown.
  uint32_t DrawFrame() {
    Gfx_SetDrawScreen(kGfxBackScreen);
    Gfx_SetBlendMode(0, 255);
    Gfx_ClearScreen();
    screen().DrawTransition();
    const uint32_t pixel = Gfx_GetPixel(kGfxBackScreen, 1, 1);
    Game_Screen& s = screen();
    const int32_t m = globals().FrameMultiplier;
    s.transitionRemaining = std::max(s.transitionRemaining - m, -10);
    s.transitionCounter = std::max(s.transitionRemaining - m, -10);
    return pixel;
  }
  // Starts a transition as the execute-transition command does.
  void Start(int32_t frames) {
    Game_Screen& s = screen();
    s.screenCaptured = false;
    s.transitionActive = true;
    s.transitionPlain = s.plainFade ? 1 : 0;
    s.transitionRule = s.ruleGraphic;
    s.transitionTotal = s.transitionRemaining = s.transitionCounter = frames;
  }

 private:
  ScopedGlobals globals_;
};

}  // namespace

TEST_F(Transition, PlainFadeOfTwentyFrames) {
  Start(20);
  std::vector<uint32_t> reds;
  while (screen().transitionActive && reds.size() < 40) reds.push_back(DrawFrame() >> 16 & 0xFF);
  // The counter runs 20, 18, 17, ..., 0 (the frame loop lowers it a frame ahead), each frame
  // showing counter x 255 / 20 of the old screen; then one frame ends the transition.
  std::vector<uint32_t> expected = {255};
  for (int c = 18; c >= 0; --c) expected.push_back(c * 255 / 20);
  expected.push_back(0);
  EXPECT_EQ(reds, expected);
  EXPECT_EQ(screen().transitionPlain, -1);
  EXPECT_FALSE(screen().transitionActive);
}

TEST_F(Transition, TotalOfOneShowsTheOldScreenOnceAndEnds) {
  Start(1);
  EXPECT_EQ(DrawFrame(), 0xFFFFFFFFu);
  EXPECT_EQ(DrawFrame() >> 16 & 0xFF, 0u);
  EXPECT_FALSE(screen().transitionActive);
  Start(0);
  DrawFrame();
  EXPECT_FALSE(screen().transitionActive);  // nothing to draw: ends at once
}

TEST_F(Transition, TwoPhaseCapturesTheClearedScreenAndRunsAgain) {
  Start(3);
  screen().transitionStartRequest = true;
  std::vector<uint32_t> reds;
  while (screen().transitionActive && reds.size() < 20) reds.push_back(DrawFrame() >> 16 & 0xFF);
  // First half over the white capture; its end captures the cleared (black) screen and the
  // second half draws that for as long again.
  EXPECT_EQ(reds, (std::vector<uint32_t>{255, 85, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(screen().transitionStartRequest);
  EXPECT_EQ(Gfx_GetPixel(screen().captureScreen, 1, 1), 0xFF000000u);
}

TEST_F(Transition, RuleGraphicsFromTheDatabase) {
  // A rule image: left half black, right half white.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("rule_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  globals().DataPath = dir.string() + "/";
  const uint32_t black = 0xFF000000, white = 0xFFFFFFFF;
  const std::vector<uint32_t> pixels = {black, black, white, white, black, black, white, white,
                                        black, black, white, white, black, black, white, white};
  const int32_t image = Gfx_CreateFromPixels(pixels.data(), 4, 4, 4);
  ASSERT_EQ(Gfx_SaveGraphPng((dir / "rule.png").string(), image, 6), 0);
  Game_Database& db = globals().SystemDatabase;
  db.typeData.resize(12);
  db.typeData[11].rows[0].stringCells = {"rule.png"};

  Game_Screen& s = screen();
  s.SetTransitionGraphic(0, 30, true);
  EXPECT_EQ(s.transitionGraphicName, globals().DataPath + "rule.png");
  EXPECT_GT(s.ruleGraphic, 0);
  EXPECT_FALSE(s.plainFade);
  EXPECT_EQ(s.transitionFrames, 30);
  EXPECT_TRUE(s.transitionWaitFlag);

  // Half-way the dark half of the rule has gone, the bright half still shows.
  Start(2);
  DrawFrame();
  s.transitionCounter = 1;
  Gfx_ClearScreen();
  s.DrawTransition();
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 0, 0), 0xFF000000u);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 3, 0), 0xFFFFFFFFu);

  // -2 loads the stored file again and keeps frames and flag; the running transition's rule
  // is not deleted under it.
  const int32_t running = s.transitionRule;
  s.SetTransitionGraphic(-2, 5, false);
  EXPECT_GT(s.ruleGraphic, 0);
  EXPECT_NE(s.ruleGraphic, running);
  EXPECT_TRUE(Exists(running));
  EXPECT_EQ(s.transitionFrames, 30);
  EXPECT_TRUE(s.transitionWaitFlag);
  // The end of the transition deletes its rule, which is no longer the stored one.
  s.transitionCounter = -1;
  s.DrawTransition();
  EXPECT_EQ(s.transitionRule, -1);
  EXPECT_FALSE(Exists(running));

  s.SetTransitionGraphic(-1, 12, false);
  EXPECT_TRUE(s.transitionGraphicName.empty());
  EXPECT_TRUE(s.plainFade);
  EXPECT_EQ(s.ruleGraphic, 0);
  EXPECT_EQ(s.transitionFrames, 12);
  // -2 with no stored name changes nothing, not even the frames.
  s.SetTransitionGraphic(-2, 99, true);
  EXPECT_EQ(s.transitionFrames, 12);
  EXPECT_FALSE(s.transitionWaitFlag);
  EXPECT_EQ(s.ruleGraphic, 0);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

TEST_F(Transition, WorkScreensFollowTheDrawingSize) {
  globals().ScreenWidth = 641;
  globals().ScreenHeight = 481;
  globals().ScreenScale = 2;
  const int32_t before = screen().captureScreen;
  screen().reservedCommonEvent = 4;
  screen().CreateWorkScreens();
  EXPECT_FALSE(Exists(before));  // the old one is gone
  int w = 0, h = 0;
  ASSERT_EQ(Gfx_GetSize(screen().captureScreen, &w, &h), 0);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  ASSERT_EQ(Gfx_GetSize(screen().workScreen2, &w, &h), 0);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(screen().reservedCommonEvent, -1);
}
