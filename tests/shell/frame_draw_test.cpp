// The drawn frame: the frozen screen, the positive tone, the flash, and the two transition
// flags that keep the scene or the whole frame from being drawn.
#include <algorithm>

#include "frame_fixture.h"
#include "platform/gfx_state.h"
#include "platform/gfx_surface.h"

namespace {

uint32_t Red(uint32_t p) {
  return (p >> 16) & 0xFF;
}
uint32_t Green(uint32_t p) {
  return (p >> 8) & 0xFF;
}
uint32_t Blue(uint32_t p) {
  return p & 0xFF;
}

class FrameDrawTest : public FrameTest {
 protected:
  void SetUp() override {
    Start(TwoMaps());
    Frame();
    G().GameScreen.pendingMessage = "Frozen";
    G().GameSystem.messageOpenDelay = 0;
    G().GameScreen.pendingMessageDelay = 0;
  }
};

TEST_F(FrameDrawTest, FrozenScreenIsDrawnUnderTheWindows) {
  Game_Globals& g = G();
  const int32_t frozen = g.GameScreen.workScreen2;
  ASSERT_GT(frozen, 0);
  Gfx_SetDrawScreen(frozen);
  Gfx_DrawBox(0, 0, 640, 480, Gfx_MakeColor(0, 0, 120), 1);
  Gfx_SetDrawScreen(kGfxBackScreen);
  g.GameSystem.mapShown = 0;
  Frame(20);
  EXPECT_EQ(Pixel(600, 20), Gfx_MakeColor(0, 0, 120));
  int lighter = 0;  // text pixels over the frozen screen
  for (int y = 304; y < 340; ++y)
    for (int x = 16; x < 200; ++x) lighter += Red(Pixel(x, y)) > 0 ? 1 : 0;
  EXPECT_GT(lighter, 20);
}

TEST_F(FrameDrawTest, PositivePartsOfTheToneAreAddedOverTheScreen) {
  Game_Globals& g = G();
  g.GameSystem.toneR = 40;
  g.GameSystem.toneG = -30;
  g.GameSystem.toneB = 300;  // added as 255 at most
  Frame();
  EXPECT_EQ(Pixel(600, 20), Gfx_MakeColor(40, 0, 255));
}

TEST_F(FrameDrawTest, ToneGoesUnderTheWindowsAndTheFlashOverThem) {
  Game_Globals& g = G();
  g.SystemDatabase.SetNumber(12, 0, 0, 0);  // text colour 0: blue
  g.SystemDatabase.SetNumber(12, 0, 1, 0);
  g.SystemDatabase.SetNumber(12, 0, 2, 200);
  scene().messageWindow.text.ColorListDirty = true;
  g.GameSystem.toneR = 100;
  Frame(15);
  const auto count = [](uint32_t colour) {
    int n = 0;
    for (int y = 304; y < 340; ++y)
      for (int x = 16; x < 320; ++x) n += Pixel(x, y) == colour ? 1 : 0;
    return n;
  };
  EXPECT_EQ(Pixel(600, 20), Gfx_MakeColor(100, 0, 0));
  EXPECT_GT(count(Gfx_MakeColor(0, 0, 200)), 10);  // the text untouched by the tone

  g.GameSystem.flashR = 0;
  g.GameSystem.flashG = 255;
  g.GameSystem.flashB = 0;
  g.GameSystem.flashTotal = 30;
  g.GameSystem.flashRemaining = 31;  // full whether or not the frame counts it down first
  Frame();
  EXPECT_EQ(count(Gfx_MakeColor(0, 255, 0)), 36 * 304);  // the text covered by the flash
}

struct FlashCase {
  const char* what;
  int16_t remaining, total;
  bool shown;
};

// The flash is drawn with the frames left after the frame's update (the countdown belongs to
// the screen tone's update): alpha = remaining x 255 / total, at most 255.
TEST_F(FrameDrawTest, FlashFollowsItsFramesAndNeedsAPositiveTotal) {
  const FlashCase cases[] = {
      {"half way", 11, 20, true},
      {"counter above the total", 40, 20, true},
      {"total 0 shows nothing", 10, 0, false},
      {"negative total shows nothing", 10, -5, false},
      {"finished", 0, 20, false},
  };
  Game_Globals& g = G();
  g.GameScreen.pendingMessage.clear();
  for (const FlashCase& c : cases) {
    g.GameSystem.flashR = 255;
    g.GameSystem.flashG = -20;  // clamped to 0
    g.GameSystem.flashB = 0;
    g.GameSystem.flashRemaining = c.remaining;
    g.GameSystem.flashTotal = c.total;
    Frame();
    const int32_t left = g.GameSystem.flashRemaining;
    const uint32_t red = c.shown ? static_cast<uint32_t>(std::min(255, left * 255 / c.total)) : 0;
    ASSERT_TRUE(!c.shown || left > 0) << c.what;
    const uint32_t p = Pixel(320, 20);
    EXPECT_NEAR(Red(p), red, 1) << c.what;
    EXPECT_EQ(Green(p) + Blue(p), 0u) << c.what;
  }
}

TEST_F(FrameDrawTest, CapturedScreenStaysAndHiddenSceneShowsNoWindows) {
  Game_Globals& g = G();
  Frame(15);
  ASSERT_GT(InkCount(16, 304, 320, 340), 0);

  g.GameScreen.screenCaptured = true;
  Gfx_DrawBox(0, 0, 640, 480, Gfx_MakeColor(9, 9, 9), 1);
  scene().drewLastPass = true;
  Frame();
  EXPECT_FALSE(scene().drewLastPass);  // not drawn, so not flipped
  EXPECT_EQ(Pixel(0, 0), Gfx_MakeColor(9, 9, 9));

  g.GameScreen.screenCaptured = false;
  g.GameScreen.transitionStartRequest = true;
  Frame();
  EXPECT_TRUE(scene().drewLastPass);
  EXPECT_EQ(InkCount(0, 0, 640, 480), 0);  // cleared; the message is not drawn
}

}  // namespace
