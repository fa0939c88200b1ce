/*
 * Implements Game_System's construction: the environment the defaults depend on, the constructors
 * and SetDefaults, which derives font sizes, message and text-input positions and the frame step
 * from the screen width, scale and tile size. ReleaseCaptureImages frees the graphics that only
 * the live record owns.
 */
#include "presentation/game_system.h"

#include <algorithm>

#include "game_globals.h"
#include "platform/gfx_state.h"
#include "platform/gfx_surface.h"

// frameSkipIndex keeps its default of 0; the caller fills it in.
Game_SystemEnvironment Game_SystemEnvironment::FromGlobals() {
  const Game_Globals& g = G();
  Game_SystemEnvironment env;
  env.tileSize = g.TileSize;
  env.screenWidth = g.ScreenWidth;
  env.screenScale = g.ScreenScale;
  env.gameDataVersion = g.BasicData.GameDataVersion();
  return env;
}

Game_System::Game_System() : Game_System(Game_SystemEnvironment{}) {}

Game_System::Game_System(const Game_SystemEnvironment& env) {
  // The main interpreter is reset before the defaults are applied.
  MainInterpreter.Reset(true);
  SetDefaults(env);
}

int32_t Game_System::SetDefaults(const Game_SystemEnvironment& env) {
  const int32_t scale = std::max(env.screenScale, 1);
  const int32_t logicalWidth = env.screenWidth / scale;
  const int32_t t = env.tileSize;
  // The width is divided by the scale first, so 1600 at scale 2 gives 800, which selects 28.
  messageFontSize = logicalWidth >= 800 ? 28 : logicalWidth >= 640 ? 22 : 12;
  rubyFontSize = logicalWidth >= 640 ? 10 : 5;
  frameCounter = 0;
  bgmMasterVolume = bgsMasterVolume = seMasterVolume = 100;
  characterDrawOffset = 0;
  // With a tile size of 32 this is 320; 4.3 * 32 = 137.6 stores 137.
  messageCursorX = static_cast<int16_t>(10 * t);
  // The fractional factors truncate toward zero, as the integer part of the product.
  messageCursorOffsetY = static_cast<int16_t>(4.3 * t);
  textInputX = static_cast<int16_t>(4.7 * t);
  textInputY = static_cast<int16_t>(12.5 * t);
  // The clamp keeps the table index in range; an index of 3 becomes 2, which gives a step of 0.25.
  frameSkipIndex = std::clamp(env.frameSkipIndex, 0, 2);
  static constexpr float kFrameSteps[3] = {1.0f, 0.5f, 0.25f};
  frameStep = kFrameSteps[frameSkipIndex];
  pictureNearestFilter = 0;
  fontThickness = 5;
  mapFloatDrawing = 0;
  diagonalSpeedPercentX = diagonalSpeedPercentY = 100;
  effectsEnabled = 0;
  hueModeA = hueModeB = 0;
  hsbTargetA = hsbStartA = hsbTargetB = hsbStartB = {0, 0, 0};
  blurTargetA = blurStartA = hsbRemainingA = hsbTotalA = blurRemainingA = blurTotalA = 0;
  blurTargetB = blurStartB = hsbRemainingB = hsbTotalB = blurRemainingB = blurTotalB = 0;
  // From data version 230 on, both are 14 / scale (7 at scale 2); older data gets -999.
  choiceMargin = choiceYAdjust = env.gameDataVersion >= 230 ? 14 / scale : -999;
  languageOverride = -1;
  reservedTextD.clear();
  // Resizes both lists to the five font slots and empties each one.
  fontNames.assign(kFontSlotCount, std::string());
  fontFlags.assign(kFontSlotCount, 0);
  return frameSkipIndex;
}

void Game_System::ReleaseCaptureImages() {
  for (int32_t* handle : {&captureSoft1, &captureSoft2}) {
    // -1 marks a missing soft image, so a second call deletes nothing.
    if (*handle != -1) Gfx_DeleteSoftImage(*handle);
    *handle = -1;
  }
  // The effect screen belongs to the live record as well; a record read from a save never
  // makes one, so the replacement makes its own at its first drawn frame.
  if (effectScreen > 0) Gfx_DeleteGraph(effectScreen);
  effectScreen = -1;
}
