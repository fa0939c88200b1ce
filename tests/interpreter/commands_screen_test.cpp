// The screen tone and flash (151) and the transition commands (160, 161, 162), run through
// the real dispatcher on the headless device.
#include <cstdint>

#include "platform/gfx.h"
#include "script_fixture.h"

namespace commands_screen_test {

// Setting bit 24 of the colour word turns command 151 into a flash instead of a tone, as the flash
// test below shows.
constexpr int32_t kFlash = 1 << 24;

// Packs three 0 to 255 percents into bits 0-7, 8-15 and 16-23; for example, Word(100, 150, 200) is
// 100 | 150 << 8 | 200 << 16.
int32_t Word(int32_t r, int32_t g, int32_t b) {
  return r | (g << 8) | (b << 16);
}

// An 8 x 8, 32-bit headless mode, matched by the globals' screen size, keeps the pixel checks
// small. CreateWorkScreens makes the capture screen that Captured reads, and the destructor
// deletes every graph so no image carries into the next test.
class ScreenCommandTest : public ScriptFixture {
 protected:
  ScreenCommandTest() {
    Gfx_SetGraphMode(8, 8, 32, 60);
    G().ScreenWidth = 8;
    G().ScreenHeight = 8;
    G().GameScreen.CreateWorkScreens();
  }
  ~ScreenCommandTest() override { Gfx_DeleteAllGraphs(0); }

  // Fills the whole back screen with one opaque colour, so any pixel a capture takes holds exactly
  // that colour.
  static void PaintBackScreen(uint32_t colour) {
    Gfx_SetDrawScreen(kGfxBackScreen);
    Gfx_SetBlendMode(0, 255);
    Gfx_DrawBox(0, 0, 8, 8, colour, 1);
  }
  static uint32_t Captured() { return Gfx_GetPixel(G().GameScreen.captureScreen, 3, 3); }
};

// The cases fit channel = (percent - 100) * 255 / 100, truncated toward zero. For example, 50
// gives -127.5, stored as -127, and 255 gives 395.25, stored as 395, so the target can pass 255.
TEST_F(ScreenCommandTest, TonePercentsBecomeChannelValues) {
  struct Case {
    int32_t percent, channel;
  } cases[] = {{0, -255}, {50, -127}, {100, 0}, {150, 127}, {200, 255}, {255, 395}};
  Game_System& s = G().GameSystem;
  for (const Case& c : cases) {
    Start({Cmd(151, {Word(c.percent, c.percent, c.percent), 0})});
    RunToEnd();
    EXPECT_EQ(s.toneTargetR, c.channel) << c.percent;
    EXPECT_EQ(s.toneTargetG, c.channel) << c.percent;
    EXPECT_EQ(s.toneTargetB, c.channel) << c.percent;
  }
}

// The three trailing arguments give R, G and B percents and replace the word's 7, 8 and 9. V(1) is
// read as 150, which gives 127; 100 gives 0; 0 gives -255.
TEST_F(ScreenCommandTest, FourArgumentsReadTheChannelsWhateverTheWordHolds) {
  SetVar(1, 150);
  Start({Cmd(151, {Word(7, 8, 9), 0, V(1), 100, 0})});
  RunToEnd();
  const Game_System& s = G().GameSystem;
  EXPECT_EQ(s.toneTargetR, 127);
  EXPECT_EQ(s.toneTargetG, 0);
  EXPECT_EQ(s.toneTargetB, -255);
}

// A frame count of 0 still leaves one remaining frame, so the start frame is counted and the fade
// begins from the current tone (30, -40).
TEST_F(ScreenCommandTest, ToneStartsFromTheCurrentToneAndCountsTheStartFrame) {
  Game_System& s = G().GameSystem;
  s.toneR = 30;
  s.toneG = -40;
  Start({Cmd(151, {Word(100, 100, 100), 0})});
  RunToEnd();
  EXPECT_EQ(s.toneStartR, 30);
  EXPECT_EQ(s.toneStartG, -40);
  EXPECT_EQ(s.toneRemaining, 1);
  EXPECT_EQ(s.toneTotal, 1);
}

// Each stored flash value is the channel value plus 255: 150 percent gives 127 + 255 = 382. The 9
// frames become 10, and toneRemaining stays -1 because no tone fade starts.
TEST_F(ScreenCommandTest, FlashStoresValuePlus255AndLeavesTheTone) {
  Game_System& s = G().GameSystem;
  s.toneR = 12;
  Start({Cmd(151, {kFlash | Word(100, 150, 200), 9})});
  RunToEnd();
  EXPECT_EQ(s.flashR, 255);
  EXPECT_EQ(s.flashG, 382);
  EXPECT_EQ(s.flashB, 510);
  EXPECT_EQ(s.flashRemaining, 10);
  EXPECT_EQ(s.flashTotal, 10);
  EXPECT_EQ(s.toneR, 12);
  EXPECT_EQ(s.toneRemaining, -1);
}

// Frame counts that would divide by zero or wrap the 16-bit counters.
TEST_F(ScreenCommandTest, FrameCountsNeverWrapAndTheFadeNeverDividesByZero) {
  // The cases fit counter = frames + 1, clamped to int16. For example, -2 gives -1, and 40000
  // gives INT16_MAX rather than a wrapped negative value.
  struct Case {
    int32_t frames;
    int16_t counter;
  } cases[] = {{-1, 0}, {-2, -1}, {-100000, INT16_MIN}, {40000, INT16_MAX}, {INT32_MAX, INT16_MAX}};
  Game_System& s = G().GameSystem;
  for (const Case& c : cases) {
    SetVar(1, c.frames);
    s.toneR = s.toneG = s.toneB = 0;
    Start({Cmd(151, {Word(200, 0, 100), V(1)})});
    RunToEnd();
    EXPECT_EQ(s.toneTotal, c.counter) << c.frames;
    // After one update, a counter of 0 shows the target at once; a counter of INT16_MAX moves the
    // 0 to 255 tone by less than one step; a negative counter leaves it untouched.
    s.UpdateScreenTone();
    if (c.counter >= 0) {
      // A fade of at least one frame starts; frames -1 shows the target at once.
      EXPECT_EQ(s.toneR, c.counter == 0 ? 255 : 0) << c.frames;
    } else {
      EXPECT_EQ(s.toneR, 0) << c.frames;  // a fade that never runs
    }
  }
  // Percents far out of range saturate instead of turning a brightening tone dark.
  SetVar(1, 20000);
  // 20000 percent gives 19900 * 255 / 100 = 50745. Cut to 16 bits, that would wrap to -14791; it
  // must clamp to INT16_MAX instead.
  Start({Cmd(151, {0, 0, V(1), V(1), V(1)})});
  RunToEnd();
  EXPECT_EQ(s.toneTargetR, INT16_MAX);
}

TEST_F(ScreenCommandTest, SetTransitionKeepsItsSettingsAndMinusTwoKeepsTheOldTiming) {
  Game_Globals& g = G();
  // The low 16 bits of the second argument hold the frames (30), and bit 16 sets the wait flag.
  // Index -1 selects the plain fade.
  Start({Cmd(160, {-1, 30 | (1 << 16)})});
  RunToEnd();
  EXPECT_TRUE(g.GameScreen.plainFade);
  EXPECT_EQ(g.GameScreen.transitionFrames, 30);
  EXPECT_TRUE(g.GameScreen.transitionWaitFlag);
  EXPECT_EQ(g.GameSystem.transitionIndex, -1);
  EXPECT_EQ(g.GameSystem.transitionFrames, 30);
  EXPECT_EQ(g.GameSystem.transitionFlag, 1);

  Start({Cmd(160, {-2, 5})});
  RunToEnd();
  EXPECT_EQ(g.GameScreen.transitionFrames, 30);
  EXPECT_TRUE(g.GameScreen.transitionWaitFlag);
  EXPECT_EQ(g.GameSystem.transitionIndex, -1);
  EXPECT_EQ(g.GameSystem.transitionFrames, 30);

  // Four arguments: the frames are read from args[3]; the wait flag still from args[2].
  SetVar(2, 12);
  // The word 7 has bit 16 clear, so the wait flag goes false, while the frames come from V(2),
  // which holds 12.
  Start({Cmd(160, {-1, 7, V(2)})});
  RunToEnd();
  EXPECT_EQ(g.GameScreen.transitionFrames, 12);
  EXPECT_FALSE(g.GameScreen.transitionWaitFlag);
}

TEST_F(ScreenCommandTest, PrepareWaitsForTheMessageThenFreezesTheScreen) {
  Game_Screen& screen = G().GameScreen;
  PaintBackScreen(Gfx_MakeColor(10, 20, 30));
  screen.messageShowing = true;
  Start({Cmd(161)});
  Frame();
  Frame();
  EXPECT_FALSE(screen.screenCaptured);
  // A non-null command list means the context is still held on command 161.
  EXPECT_NE(ctx.commands(), nullptr);
  screen.messageShowing = false;
  RunToEnd();
  EXPECT_TRUE(screen.screenCaptured);
  EXPECT_EQ(Captured(), Gfx_MakeColor(10, 20, 30));
}

TEST_F(ScreenCommandTest, ExecuteCapturesByItselfAndStartsAtOnce) {
  Game_Screen& screen = G().GameScreen;
  screen.transitionFrames = 15;
  screen.plainFade = true;
  PaintBackScreen(Gfx_MakeColor(200, 0, 0));
  // With no 161 before it, 162 captures the back screen itself within the same frame. The counter
  // and total both take transitionFrames (15), and screenCaptured ends false.
  Start({Cmd(162, {0})});
  Frame();
  EXPECT_EQ(ctx.commands(), nullptr);
  EXPECT_TRUE(screen.transitionActive);
  EXPECT_FALSE(screen.screenCaptured);
  EXPECT_EQ(screen.transitionTotal, 15);
  EXPECT_EQ(screen.transitionCounter, 15);
  EXPECT_EQ(screen.transitionPlain, 1);
  EXPECT_EQ(Captured(), Gfx_MakeColor(200, 0, 0));
}

TEST_F(ScreenCommandTest, ExecuteAfterPrepareKeepsThePreparedPicture) {
  Game_Screen& screen = G().GameScreen;
  PaintBackScreen(Gfx_MakeColor(0, 90, 0));
  Start({Cmd(161), Cmd(162, {0})});
  Frame();
  // The repaint stands for a later frame; the capture taken by 161 must win over it.
  PaintBackScreen(Gfx_MakeColor(0, 0, 90));  // what a later frame would draw
  RunToEnd();
  EXPECT_TRUE(screen.transitionActive);
  EXPECT_EQ(Captured(), Gfx_MakeColor(0, 90, 0));
}

TEST_F(ScreenCommandTest, ExecuteWaitsWhileATransitionRuns) {
  Game_Screen& screen = G().GameScreen;
  screen.transitionActive = true;
  screen.transitionTotal = 99;
  Start({Cmd(162, {0})});
  Frame();
  Frame();
  EXPECT_NE(ctx.commands(), nullptr);
  // While a transition runs, 162 waits on its command and leaves the running total of 99
  // untouched.
  EXPECT_EQ(screen.transitionTotal, 99);
  screen.transitionActive = false;
  RunToEnd();
  EXPECT_TRUE(screen.transitionActive);
  EXPECT_EQ(screen.transitionTotal, screen.transitionFrames);
}

}  // namespace commands_screen_test
