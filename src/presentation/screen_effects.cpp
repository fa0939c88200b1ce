// The screen tone, the flash countdown, the two sets of screen effects and the two screen
// captures of the system state.
//
// Every value here can come from a save, so the arithmetic runs in 64 bits and divides by at
// least 1: a damaged save may hold a total of 0, or hues and strengths near the int32 limits.
#include <algorithm>
#include <array>
#include <cstdint>

#include "game_globals.h"
#include "platform/gfx.h"
#include "presentation/game_system.h"

namespace {

constexpr int kBlurCap = 1600;          // a fading blur never goes past this strength
constexpr int kWideBlurFrom = 800;      // strengths above this blur over 16 pixels, else 8
constexpr int kWideBlurTargetFrom = 8;  // the same for a reached target, in whole units
constexpr int kCaptureRemake = 99;

int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Hue mode 0 keeps a hue within -180..180, mode 1 within 0..360; other modes leave it. A
// whole number of turns is taken at once, so a huge saved hue costs no loop.
int64_t HueInRange(int64_t hue, int32_t mode) {
  const auto turnsOver = [](int64_t over) { return (over + 359) / 360 * 360; };
  if (mode == 0) {
    if (hue < -180) hue += turnsOver(-180 - hue);
    if (hue > 180) hue -= turnsOver(hue - 180);
  } else if (mode == 1) {
    if (hue < 0) hue += turnsOver(-hue);
    if (hue > 360) hue -= turnsOver(hue - 360);
  }
  return hue;
}

// target + (start - target) x remaining / total, the fade of every faded value here.
int64_t Faded(int64_t target, int64_t start, int64_t remaining, int64_t total) {
  return target + (start - target) * remaining / std::max<int64_t>(total, 1);
}

struct EffectSet {
  int32_t hueMode;
  const std::array<int32_t, 3>& target;
  const std::array<int32_t, 3>& start;
  int32_t hsbRemaining, hsbTotal;
  int32_t blurTarget, blurStart, blurRemaining, blurTotal;
};

void ApplyHsb(int32_t screen, const EffectSet& set) {
  const int32_t r = set.hsbRemaining;
  const int32_t t = set.hsbTotal;
  std::array<int64_t, 3> v{};
  if (r != t) {
    for (size_t i = 0; i < 3; ++i) v[i] = Faded(set.target[i], set.start[i], r, t);
  } else {
    const bool anyTarget = set.target[0] != 0 || set.target[1] != 0 || set.target[2] != 0;
    if (set.hueMode != 1 && !(r <= 0 && anyTarget)) return;
    for (size_t i = 0; i < 3; ++i) v[i] = set.target[i];
  }
  Gfx_ApplyFilter(screen, kGfxFilterHsb, set.hueMode, ClampToInt32(HueInRange(v[0], set.hueMode)),
                  ClampToInt32(v[1]), ClampToInt32(v[2]));
}

void ApplyBlur(int32_t screen, const EffectSet& set) {
  const int32_t r = set.blurRemaining;
  const int32_t t = set.blurTotal;
  int64_t strength = 0;
  int width = 8;
  if (r != t) {
    strength = std::min<int64_t>(
        Faded(int64_t{set.blurTarget} * 100, int64_t{set.blurStart} * 100, r, t), kBlurCap);
    width = strength > kWideBlurFrom ? 16 : 8;
  } else {
    if (r > 0 || set.blurTarget == 0) return;
    strength = int64_t{set.blurTarget} * 100;
    width = set.blurTarget > kWideBlurTargetFrom ? 16 : 8;
  }
  Gfx_ApplyFilter(screen, kGfxFilterGauss, width, ClampToInt32(strength));
}

bool Alive(int32_t graph) {
  int w = 0, h = 0;
  return graph > 0 && Gfx_GetSize(graph, &w, &h) == 0;
}

struct CaptureSlot {
  int32_t& soft;
  int32_t& graphic;
  int32_t& request;
  int32_t& takenThisFrame;
};

bool Capture(const CaptureSlot& slot) {
  if (slot.graphic != -1 && !(slot.request == 1 && slot.takenThisFrame == 0)) return false;
  const Game_Globals& g = G();
  if (slot.soft == -1) slot.soft = Gfx_MakeSoftImage(g.ScreenWidth, g.ScreenHeight);
  Gfx_CopyScreenToSoftImage(0, 0, g.ScreenWidth, g.ScreenHeight, slot.soft);
  if (slot.graphic != -1) Gfx_DeleteGraph(slot.graphic);
  slot.graphic = Gfx_CreateFromSoftImage(slot.soft);
  slot.takenThisFrame = 1;
  slot.request = 0;
  return true;
}

void Remake(const CaptureSlot& slot) {
  if (slot.soft == -1) return;
  if (Alive(slot.graphic)) Gfx_DeleteGraph(slot.graphic);
  slot.graphic = Gfx_CreateFromSoftImage(slot.soft);
}

}  // namespace

void Game_System::ApplyScreenTone(bool additive, bool reset, int32_t* out) const {
  if (reset) {
    Gfx_SetBright(255, 255, 255);
    return;
  }
  if (!additive) {
    if (toneR > 0 && toneG > 0 && toneB > 0) return;
    const auto channel = [](int32_t tone) { return tone > 0 ? 255 : 255 + tone; };
    const std::array<int32_t, 3> bright = {channel(toneR), channel(toneG), channel(toneB)};
    Gfx_SetBright(bright[0], bright[1], bright[2]);
    if (out) std::copy(bright.begin(), bright.end(), out);
    return;
  }
  Gfx_SetBlendMode(2, 255);
  Gfx_SetBright(255, 255, 255);
  if (toneR > 0 || toneG > 0 || toneB > 0) {
    const Game_Globals& g = G();
    const auto part = [](int32_t tone) { return std::clamp(tone, 0, 255); };
    Gfx_DrawBox(0, 0, g.ScreenWidth, g.ScreenHeight,
                Gfx_MakeColor(part(toneR), part(toneG), part(toneB)), 1);
  }
}

void Game_System::UpdateScreenTone() {
  const int32_t step = G().FrameMultiplier;
  if (toneRemaining >= 0) {
    const auto fade = [this](int16_t target, int16_t start) {
      return static_cast<int16_t>(std::clamp<int64_t>(
          Faded(target, start, toneRemaining, toneTotal), INT16_MIN, INT16_MAX));
    };
    toneR = fade(toneTargetR, toneStartR);
    toneG = fade(toneTargetG, toneStartG);
    toneB = fade(toneTargetB, toneStartB);
    toneRemaining =
        toneRemaining == 0 ? int16_t{-1} : static_cast<int16_t>(std::max(toneRemaining - step, 0));
  }
  if (flashRemaining > 0) flashRemaining = static_cast<int16_t>(std::max(flashRemaining - step, 0));
  if (effectsEnabled == 1) {
    for (int32_t* counter : {&hsbRemainingA, &blurRemainingA, &hsbRemainingB, &blurRemainingB}) {
      *counter = std::max(*counter - 1, 0);
    }
  }
  captured1ThisFrame = captured2ThisFrame = 0;
}

void Game_System::CreateEffectScreen() {
  if (effectScreen != -1 && Alive(effectScreen)) return;
  const Game_Globals& g = G();
  effectScreen = Gfx_MakeScreen(g.ScreenWidth, g.ScreenHeight, 0);
}

void Game_System::RestoreEffectScreen() {
  const Game_Globals& g = G();
  int w = 0;
  int h = 0;
  if (effectScreen > 0 &&
      (Gfx_GetSize(effectScreen, &w, &h) != 0 || w != g.ScreenWidth || h != g.ScreenHeight)) {
    Gfx_DeleteGraph(effectScreen);
    effectScreen = -1;
  }
  if (effectsEnabled == 1) CreateEffectScreen();
}

void Game_System::ApplyScreenEffects(int32_t mode) {
  const bool on = effectsEnabled == 1;
  if (mode == 0) {
    if (on) CreateEffectScreen();
    Gfx_SetDrawScreen(on && effectScreen != -1 ? effectScreen : kGfxBackScreen);
    return;
  }
  if (!on || (mode != 1 && mode != 2)) return;
  const EffectSet set =
      mode == 1 ? EffectSet{hueModeA,    hsbTargetA, hsbStartA,      hsbRemainingA, hsbTotalA,
                            blurTargetA, blurStartA, blurRemainingA, blurTotalA}
                : EffectSet{hueModeB,    hsbTargetB, hsbStartB,      hsbRemainingB, hsbTotalB,
                            blurTargetB, blurStartB, blurRemainingB, blurTotalB};
  ApplyHsb(effectScreen, set);
  ApplyBlur(effectScreen, set);
  if (mode == 2) {
    // Whatever blend the transition or the flash left must not reach the final copy.
    Gfx_SetDrawScreen(kGfxBackScreen);
    Gfx_SetBlendMode(0, 255);
    Gfx_SetBright(255, 255, 255);
    Gfx_Draw(0, 0, effectScreen, 0);
  }
}

bool Game_System::CaptureScreen(int32_t slot) {
  const CaptureSlot one{captureSoft1, captureGraphic1, captureRequest1, captured1ThisFrame};
  const CaptureSlot two{captureSoft2, captureGraphic2, captureRequest2, captured2ThisFrame};
  switch (slot) {
    case kCaptureRemake:
      Remake(one);
      Remake(two);
      return false;
    case 1:
      return Capture(one);
    case 2:
      return Capture(two);
    default:
      return false;
  }
}
