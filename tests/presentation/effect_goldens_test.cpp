// Golden images of the screen's effects at a fixed frame on the headless device: effect set
// A half-way through its fade, the screen tone's two passes, a rule transition and a plain
// fade half-way, and a picture drawn through the mask screen.
//
// Goldens are rewritten with PLAYER_UPDATE_GOLDEN=1 (support/golden_image.h).
#include <gtest/gtest.h>

#include <vector>

#include "picture_fixture.h"
#include "platform/gfx.h"
#include "platform/mask.h"
#include "presentation/game_screen.h"
#include "presentation/game_system.h"
#include "support/golden_image.h"

namespace picturetest {
namespace effect_goldens_test {

constexpr int kW = 64;
constexpr int kH = 40;

class EffectGoldens : public PictureTest {
 protected:
  EffectGoldens() : PictureTest(kW, kH) {}
  ~EffectGoldens() override {
    Gfx_SetDrawScreen(kGfxBackScreen);
    Mask_DeleteScreen();
    Mask_DeleteAll();
  }
  Game_System& sys() { return globals_->GameSystem; }
  Game_Screen& screen() { return globals_->GameScreen; }

  // Colour bands with a white square and a dark bar: hue, light and sharp edges.
  static void Paint() {
    Gfx_SetBlendMode(0, 255);
    Gfx_SetBright(255, 255, 255);
    for (int i = 0; i < 8; ++i) {
      Gfx_DrawBox(i * 8, 0, i * 8 + 8, kH, Gfx_MakeColor(230 - 28 * i, 20 + 30 * i, 60 + 20 * i),
                  1);
    }
    Gfx_DrawBox(20, 10, 36, 26, Gfx_MakeColor(255, 255, 255), 1);
    Gfx_DrawBox(0, 32, kW, 36, Gfx_MakeColor(10, 10, 10), 1);
  }
  static ::testing::AssertionResult Golden(const char* name) {
    return MatchesGolden("presentation", name, kW, kH);
  }
};

// Hue +120 and blur 3 faded half-way in (remaining 1 of 2), then the opaque final copy.
TEST_F(EffectGoldens, EffectSetAHalfWay) {
  sys().effectsEnabled = 1;
  sys().hueModeA = 0;
  sys().hsbTargetA = {120, -60, 20};
  sys().hsbStartA = {0, 0, 0};
  sys().hsbRemainingA = 1;
  sys().hsbTotalA = 2;
  sys().blurTargetA = 3;
  sys().blurStartA = 0;
  sys().blurRemainingA = 1;
  sys().blurTotalA = 2;
  sys().ApplyScreenEffects(0);
  Paint();
  sys().ApplyScreenEffects(1);
  sys().ApplyScreenEffects(2);
  EXPECT_TRUE(Golden("effect_set_a"));
}

// The darkening pass on what is drawn, then the additive box of the positive parts.
TEST_F(EffectGoldens, ToneDarkensAndBrightens) {
  sys().toneR = -120;
  sys().toneG = 60;
  sys().toneB = -30;
  const int32_t scene = Gfx_MakeScreen(kW, kH, 0);
  Gfx_SetDrawScreen(scene);
  Paint();
  Gfx_SetDrawScreen(kGfxBackScreen);
  sys().ApplyScreenTone(false, false, nullptr);
  Gfx_Draw(0, 0, scene, 0);
  sys().ApplyScreenTone(false, true, nullptr);
  sys().ApplyScreenTone(true, false, nullptr);
  Gfx_SetBlendMode(0, 255);
  EXPECT_TRUE(Golden("tone"));
}

class TransitionGoldens : public EffectGoldens {
 protected:
  TransitionGoldens() {
    screen().CreateWorkScreens();
    // The old screen, captured; the new one is plain grey.
    Gfx_SetDrawScreen(screen().captureScreen);
    Paint();
    Gfx_SetDrawScreen(kGfxBackScreen);
  }
  void DrawAt(int32_t counter, int32_t total, int32_t rule) {
    Game_Screen& s = screen();
    s.transitionActive = true;
    s.transitionPlain = rule > 0 ? 0 : 1;
    s.transitionRule = rule;
    s.transitionTotal = total;
    s.transitionCounter = s.transitionRemaining = counter;
    Gfx_SetBlendMode(0, 255);
    Gfx_DrawBox(0, 0, kW, kH, Gfx_MakeColor(128, 128, 128), 1);
    s.DrawTransition();
    Gfx_SetBlendMode(0, 255);
  }
};

TEST_F(TransitionGoldens, PlainFadeHalfWay) {
  DrawAt(10, 20, 0);
  EXPECT_TRUE(Golden("transition_fade"));
}

// A diagonal ramp as the rule, 12 of 30 frames left.
TEST_F(TransitionGoldens, RuleTransitionAtAFixedFrame) {
  std::vector<uint32_t> ramp(static_cast<size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const uint32_t v = static_cast<uint32_t>((x + y) * 255 / (kW + kH - 2));
      ramp[static_cast<size_t>(y) * kW + x] = 0xFF000000u | v * 0x010101u;
    }
  }
  WriteImage("rule.png", kW, kH, ramp);
  const int32_t rule = Gfx_LoadRuleGraph(globals_->DataPath + "rule.png");
  ASSERT_GT(rule, 0);
  DrawAt(12, 30, rule);
  EXPECT_TRUE(Golden("transition_rule"));
}

// A picture marked for the mask, through a plane cleared by a stamped ring.
TEST_F(EffectGoldens, PictureThroughTheMask) {
  std::vector<uint32_t> ring(24 * 24, kBlack);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      const int dx = x - 12, dy = y - 12;
      if (dx * dx + dy * dy <= 121 && dx * dx + dy * dy >= 36) ring[y * 24 + x] = kWhite;
    }
  }
  WriteImage("ring.png", 24, 24, ring);
  std::vector<uint32_t> bands;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) bands.push_back(x / 8 % 2 ? kRed : kBlue);
  }
  WriteImage("bands.png", kW, kH, bands);
  ShowImage(1, "bands.png", At(0, 0));
  globals_->PictureList.ApplyEffect(1, 1, 1001, 0, 0, 0, 0);
  globals_->MaskScreen.Fill(1);
  globals_->MaskScreen.DrawMaskFile(32, 20, 0, 1, "ring.png");  // AND: the ring's dark parts
  ClearScreen();
  globals_->PictureList.DrawLayer(0);
  EXPECT_TRUE(Golden("picture_through_mask"));
}

}  // namespace effect_goldens_test
}  // namespace picturetest
