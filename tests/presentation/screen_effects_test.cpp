// The screen tone's fade and drawing, the two effect sets on the effect screen and the two
// screen captures of the system state.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game_globals.h"
#include "platform/gfx.h"
#include "presentation/game_system.h"

namespace {

constexpr int kSize = 24;

class ScreenEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    Gfx_DeleteAllGraphs(0);
    ASSERT_EQ(Gfx_SetGraphMode(kSize, kSize, 32, 60), 0);
    g().ScreenWidth = kSize;
    g().ScreenHeight = kSize;
    Gfx_SetBlendMode(0, 255);
    Gfx_SetBright(255, 255, 255);
  }
  void TearDown() override {
    Gfx_SetDrawScreen(kGfxBackScreen);
    Gfx_DeleteAllGraphs(0);
    Gfx_DeleteAllSoftImages();
  }
  Game_Globals& g() { return *globals_; }
  Game_System& sys() { return globals_->GameSystem; }

  // A picture with hue, light and edges for the filters to change: colour bands and a white
  // square.
  static void Paint() {
    Gfx_SetBlendMode(0, 255);
    for (int i = 0; i < 4; ++i) {
      Gfx_DrawBox(i * 6, 0, i * 6 + 6, kSize, Gfx_MakeColor(200 - 40 * i, 30 + 50 * i, 90), 1);
    }
    Gfx_DrawBox(8, 8, 16, 16, Gfx_MakeColor(255, 255, 255), 1);
  }
  static std::vector<uint32_t> Pixels(int32_t graph) {
    std::vector<uint32_t> out;
    int w = 0, h = 0;
    Gfx_ReadPixels(graph, out, &w, &h);
    return out;
  }
  // The painted picture with one filter applied directly.
  static std::vector<uint32_t> Expected(int type, int a, int b, int c = 0, int d = 0) {
    const int32_t ref = Gfx_MakeScreen(kSize, kSize, 0);
    Gfx_SetDrawScreen(ref);
    Paint();
    Gfx_ApplyFilter(ref, type, a, b, c, d);
    Gfx_SetDrawScreen(kGfxBackScreen);
    std::vector<uint32_t> out = Pixels(ref);
    Gfx_DeleteGraph(ref);
    return out;
  }
  // The painted picture after effect set A.
  std::vector<uint32_t> AfterSetA() {
    sys().effectsEnabled = 1;
    sys().ApplyScreenEffects(0);
    EXPECT_EQ(Gfx_GetDrawScreen(), sys().effectScreen);
    Paint();
    sys().ApplyScreenEffects(1);
    Gfx_SetDrawScreen(kGfxBackScreen);
    return Pixels(sys().effectScreen);
  }

 private:
  ScopedGlobals globals_;
};

// The fade: each frame shows target + (start - target) x remaining / total, the target
// exactly at remaining 0, then the fade ends (-1). At frame step 2 it counts by two.
TEST_F(ScreenEffects, ToneFadeAtFrameStepsOneAndTwo) {
  struct Case {
    int32_t multiplier;
    int16_t total;
    std::vector<int16_t> reds, remaining;
  } cases[] = {
      {1, 1, {0, 200}, {0, -1}},
      {1, 4, {0, 50, 100, 150, 200}, {3, 2, 1, 0, -1}},
      {2, 4, {0, 100, 200}, {2, 0, -1}},
      {2, 3, {0, 134, 200}, {1, 0, -1}},
  };
  for (const Case& c : cases) {
    g().FrameMultiplier = c.multiplier;
    sys().toneR = sys().toneStartR = 0;
    sys().toneTargetR = 200;
    sys().toneRemaining = sys().toneTotal = c.total;
    for (size_t i = 0; i < c.reds.size(); ++i) {
      sys().UpdateScreenTone();
      EXPECT_EQ(sys().toneR, c.reds[i]) << c.multiplier << "/" << c.total << " frame " << i;
      EXPECT_EQ(sys().toneRemaining, c.remaining[i]) << c.multiplier << "/" << c.total;
    }
    sys().UpdateScreenTone();
    EXPECT_EQ(sys().toneR, 200);  // held once the fade is over
  }
}

TEST_F(ScreenEffects, FlashAndEffectCountersRunDown) {
  g().FrameMultiplier = 2;
  sys().flashRemaining = 3;
  sys().effectsEnabled = 1;
  sys().hsbRemainingA = 5;
  sys().blurRemainingB = 0;
  sys().captured1ThisFrame = sys().captured2ThisFrame = 1;
  sys().UpdateScreenTone();
  EXPECT_EQ(sys().flashRemaining, 1);
  EXPECT_EQ(sys().hsbRemainingA, 4);  // by one whatever the frame step
  EXPECT_EQ(sys().blurRemainingB, 0);
  EXPECT_EQ(sys().captured1ThisFrame + sys().captured2ThisFrame, 0);
  sys().UpdateScreenTone();
  EXPECT_EQ(sys().flashRemaining, 0);
}

// The darkening pass by brightness, the brightening pass by an added box, by pixels.
TEST_F(ScreenEffects, ToneDarkensByBrightnessAndBrightensByAddition) {
  struct Case {
    std::array<int16_t, 3> tone;
    std::array<int32_t, 3> bright;  // -1: left as it was
    uint32_t added;                 // what the additive pass leaves on black
  } cases[] = {
      {{-255, 0, 0}, {0, 255, 255}, Gfx_MakeColor(0, 0, 0)},
      {{100, 100, 100}, {-1, -1, -1}, Gfx_MakeColor(100, 100, 100)},
      {{100, -50, 0}, {255, 205, 255}, Gfx_MakeColor(100, 0, 0)},
      {{300, 0, -300}, {255, 255, -45}, Gfx_MakeColor(255, 0, 0)},
  };
  for (const Case& c : cases) {
    sys().toneR = c.tone[0];
    sys().toneG = c.tone[1];
    sys().toneB = c.tone[2];
    std::array<int32_t, 3> out = {-1, -1, -1};
    sys().ApplyScreenTone(false, false, out.data());
    EXPECT_EQ(out, c.bright) << c.tone[0] << "," << c.tone[1] << "," << c.tone[2];
    Gfx_SetBright(255, 255, 255);
    Gfx_ClearScreen();
    sys().ApplyScreenTone(true, false, nullptr);
    Gfx_SetBlendMode(0, 255);
    EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 5, 5), c.added) << c.tone[0];
  }
  // Drawn white through the darkening pass of (-255, 0, 0): cyan.
  sys().toneR = -255;
  sys().toneG = sys().toneB = 0;
  const int32_t white = Gfx_MakeScreen(2, 2, 0);
  Gfx_SetDrawScreen(white);
  Gfx_DrawBox(0, 0, 2, 2, Gfx_MakeColor(255, 255, 255), 1);
  Gfx_SetDrawScreen(kGfxBackScreen);
  sys().ApplyScreenTone(false, false, nullptr);
  Gfx_Draw(0, 0, white, 0);
  sys().ApplyScreenTone(false, true, nullptr);
  EXPECT_EQ(Gfx_GetPixel(kGfxBackScreen, 1, 1), Gfx_MakeColor(0, 255, 255));
}

// Each case is checked against the filter applied directly with the arguments the effect
// set must give it.
TEST_F(ScreenEffects, SetAArgumentsAgainstTheFilterItself) {
  struct Case {
    const char* what;
    int32_t hueMode, hue, sat, bri, remaining, total, start;
    int type, a, b, c, d;
  } hsb[] = {
      {"hue 200 in mode 0 is -160", 0, 200, 0, 0, 0, 0, 0, kGfxFilterHsb, 0, -160, 0, 0},
      {"hue -30 in mode 1 is 330", 1, -30, 0, 0, 0, 0, 0, kGfxFilterHsb, 1, 330, 0, 0},
      {"hue 540 in mode 0 is 180", 0, 540, 40, -20, 0, 0, 0, kGfxFilterHsb, 0, 180, 40, -20},
      {"half way from hue 0", 0, 100, 0, 0, 1, 2, 0, kGfxFilterHsb, 0, 50, 0, 0},
      {"a huge saved hue costs no loop", 0, 2147483647, 0, 0, 0, 0, 0, kGfxFilterHsb, 0, 127, 0, 0},
  };
  for (const Case& c : hsb) {
    sys().hueModeA = c.hueMode;
    sys().hsbTargetA = {c.hue, c.sat, c.bri};
    sys().hsbStartA = {c.start, 0, 0};
    sys().hsbRemainingA = c.remaining;
    sys().hsbTotalA = c.total;
    sys().blurTargetA = sys().blurRemainingA = sys().blurTotalA = 0;
    EXPECT_EQ(AfterSetA(), Expected(c.type, c.a, c.b, c.c, c.d)) << c.what;
  }
}

TEST_F(ScreenEffects, BlurStrengthsAndTheirCap) {
  struct Case {
    const char* what;
    int32_t target, start, remaining, total;
    int width, strength;
  } cases[] = {
      {"instant 20 applies 2000, uncapped", 20, 0, 0, 0, 16, 2000},
      {"instant 5 over 8 pixels", 5, 0, 0, 0, 8, 500},
      {"faded past the cap stays at 1600", 20, 30, 1, 2, 16, 1600},
      {"faded half way", 6, 0, 1, 2, 8, 300},
      {"a total of 0 divides as 1", 4, 8, 3, 0, 16, 1600},
  };
  for (const Case& c : cases) {
    sys().hsbTargetA = {0, 0, 0};
    sys().hsbRemainingA = sys().hsbTotalA = 0;
    sys().hueModeA = 0;
    sys().blurTargetA = c.target;
    sys().blurStartA = c.start;
    sys().blurRemainingA = c.remaining;
    sys().blurTotalA = c.total;
    EXPECT_EQ(AfterSetA(), Expected(kGfxFilterGauss, c.width, c.strength)) << c.what;
  }
}

TEST_F(ScreenEffects, NothingRunsWhileEffectsAreOffOrBeforeTheFadeStarts) {
  sys().hsbTargetA = {90, 0, 0};
  sys().hsbRemainingA = sys().hsbTotalA = 10;  // not started: remaining equals total
  constexpr int kNoFilter = 0;                 // the picture as painted
  EXPECT_EQ(AfterSetA(), Expected(kNoFilter, 0, 0));

  sys().effectsEnabled = 0;
  sys().ApplyScreenEffects(0);
  EXPECT_EQ(Gfx_GetDrawScreen(), kGfxBackScreen);
}

// The final copy is plain whatever blend the transition or the flash left set.
TEST_F(ScreenEffects, SetBCopiesTheEffectScreenOpaquely) {
  sys().effectsEnabled = 1;
  sys().ApplyScreenEffects(0);
  Paint();
  Gfx_SetBlendMode(1, 40);
  Gfx_SetBright(10, 10, 10);
  sys().ApplyScreenEffects(2);
  EXPECT_EQ(Gfx_GetDrawScreen(), kGfxBackScreen);
  EXPECT_EQ(Pixels(kGfxBackScreen), Pixels(sys().effectScreen));
}

TEST_F(ScreenEffects, EffectScreenIsRemadeWhenLost) {
  sys().effectsEnabled = 1;
  sys().ApplyScreenEffects(0);
  const int32_t first = sys().effectScreen;
  ASSERT_GT(first, 0);
  sys().ApplyScreenEffects(0);
  EXPECT_EQ(sys().effectScreen, first);
  Gfx_SetDrawScreen(kGfxBackScreen);
  Gfx_DeleteAllGraphs(0);
  sys().ApplyScreenEffects(0);
  EXPECT_NE(sys().effectScreen, first);
  EXPECT_EQ(Gfx_GetDrawScreen(), sys().effectScreen);
  sys().ReleaseCaptureImages();
  EXPECT_EQ(sys().effectScreen, -1);
}

// After a graphics restore the effect screen fits the screen again: one of another size is
// replaced while effects run and dropped while they do not.
TEST_F(ScreenEffects, RestoreRemakesAnEffectScreenOfTheWrongSize) {
  sys().effectsEnabled = 1;
  sys().ApplyScreenEffects(0);
  Gfx_SetDrawScreen(kGfxBackScreen);
  const int32_t first = sys().effectScreen;
  sys().RestoreEffectScreen();
  EXPECT_EQ(sys().effectScreen, first);  // the right size: kept
  g().ScreenWidth = kSize / 2;
  sys().RestoreEffectScreen();
  EXPECT_NE(sys().effectScreen, first);
  int w = 0, h = 0;
  ASSERT_EQ(Gfx_GetSize(sys().effectScreen, &w, &h), 0);
  EXPECT_EQ(w, kSize / 2);
  EXPECT_NE(Gfx_GetSize(first, &w, &h), 0);  // the old one is deleted
  g().ScreenWidth = kSize;
  sys().effectsEnabled = 0;
  sys().RestoreEffectScreen();
  EXPECT_EQ(sys().effectScreen, -1);
}

TEST_F(ScreenEffects, CapturesTakenOncePerRequestAndRemadeAfterALoss) {
  Gfx_SetDrawScreen(kGfxBackScreen);
  Gfx_DrawBox(0, 0, kSize, kSize, Gfx_MakeColor(0, 0, 255), 1);
  EXPECT_TRUE(sys().CaptureScreen(1));  // nothing captured yet
  const int32_t first = sys().captureGraphic1;
  EXPECT_EQ(Gfx_GetPixel(first, 3, 3), Gfx_MakeColor(0, 0, 255));
  EXPECT_FALSE(sys().CaptureScreen(1));  // kept: nothing asks for capture 1 again

  // Two screenshot requests in one frame share one capture.
  sys().captureRequest2 = 1;
  EXPECT_TRUE(sys().CaptureScreen(2));
  sys().captureRequest2 = 1;
  EXPECT_FALSE(sys().CaptureScreen(2));
  sys().UpdateScreenTone();
  EXPECT_TRUE(sys().CaptureScreen(2));
  EXPECT_FALSE(sys().CaptureScreen(7));

  // After every graphic was lost, slot 99 remakes both from their soft images.
  Gfx_DeleteAllGraphs(0);
  EXPECT_FALSE(sys().CaptureScreen(99));
  EXPECT_EQ(Gfx_GetPixel(sys().captureGraphic1, 3, 3), Gfx_MakeColor(0, 0, 255));
  EXPECT_EQ(Gfx_GetPixel(sys().captureGraphic2, 3, 3), Gfx_MakeColor(0, 0, 255));
}

}  // namespace
