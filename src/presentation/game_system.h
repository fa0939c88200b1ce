// Game_System: the game-wide settings and states that belong to a saved game rather than to
// a map or a picture: the main interpreter, screen tone and flash, screen effects and
// captures, window settings, sound rows and volumes, panorama and fog, key assignment,
// fonts and many switches of the event commands. One global instance, GameSystem, replaced
// by a fresh default at each game reset; the system part of a save holds most of it.
//
// Copies are member-wise (the interpreter with its own copy operations; graphic handles as
// numbers). A copy never deletes the capture images or the effect screen: the live record's
// owner releases them (ReleaseCaptureImages) before it replaces the record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/interpreter.h"

class Game_SaveCursor;

// What the defaults depend on, taken from the globals by the caller so that a record can
// be built while the globals themselves are being built.
struct Game_SystemEnvironment {
  int32_t tileSize = 32;
  int32_t screenWidth = 640;  // drawing width: logical width x screenScale
  int32_t screenScale = 1;
  int32_t gameDataVersion = 10000;
  // The running frame-skip setting (clamped to 0..2 here); the caller fills it and stores
  // the clamped value that SetDefaults returns back into the setting.
  int32_t frameSkipIndex = 0;

  // The current values of the globals.
  static Game_SystemEnvironment FromGlobals();
};

struct Game_System {
  Game_System();
  explicit Game_System(const Game_SystemEnvironment& env);

  // The D defaults; the constructor runs it last. Returns the frame-skip index clamped to
  // 0..2, which the caller stores back into the running setting.
  int32_t SetDefaults(const Game_SystemEnvironment& env);

  // The system part of a save. Writing always gives the newest layout; it runs in the
  // cursor's measuring pass and in its writing pass alike. `bgmRowCount`/`bgsRowCount` are
  // the row counts of system-database types 1 and 2 (-1 when missing): rows of the ten spare
  // file-name rows at their end are saved as -3.
  bool WriteSaveData(Game_SaveCursor& cursor, int32_t bgmRowCount, int32_t bgsRowCount) const;
  // The same with the counts taken from the system database.
  bool WriteSaveData(Game_SaveCursor& cursor) const;
  // Reads the part of a save of the cursor's format version. False (overrun set) when the
  // part ends early; the fields read so far stay changed. `uiLanguage` receives a language
  // carried by the save (0 or 1); it is left alone otherwise.
  bool ReadSaveData(Game_SaveCursor& cursor, int& uiLanguage);
  // The same, switching G().UiLanguage and the mouse cursor's visibility as the part asks.
  bool ReadSaveData(Game_SaveCursor& cursor);

  // Deletes the two capture soft images and the effect screen (when present) and forgets
  // them: the owner of the live record calls it before replacing the record.
  void ReleaseCaptureImages();

  // The screen tone as drawn (screen_effects.cpp). With `reset` the draw brightness goes back
  // to 255. The darkening pass (additive false): each channel's brightness becomes 255 plus
  // its tone when that is 0 or less, 255 otherwise (all three above 0: left as it is); `out`,
  // when given, receives the three values. The additive pass sets blend mode add at 255 and
  // adds a full-screen box of the positive parts; the caller resets the blend mode after.
  void ApplyScreenTone(bool additive, bool reset, int32_t* out) const;
  // The darkening pass alone, as the map and its characters ask for it.
  void ApplyToneBrightness() const { ApplyScreenTone(false, false, nullptr); }
  // Once per frame: the tone fade, the flash and the effect counters advance; the
  // captured-this-frame flags clear.
  void UpdateScreenTone();
  // Makes effectScreen (screen-sized, opaque) when it is -1 or no longer alive.
  void CreateEffectScreen();
  // After a graphics restore: an effect screen that is gone or no longer the screen's size
  // is dropped, and made again while effects are on.
  void RestoreEffectScreen();
  // 0: the frame's draw target (effectScreen while effects run, else the back screen);
  // 1: effect set A on effectScreen; 2: effect set B, then effectScreen copied to the back
  // screen. Modes 1 and 2 do nothing while effects are off.
  void ApplyScreenEffects(int32_t mode);
  // Takes capture 1 (the map screenshot) or 2 (the screenshot) from the draw target when it
  // is due; 99 remakes both capture graphics from their soft images. True when a capture
  // was taken.
  bool CaptureScreen(int32_t slot);

  float frameStep = 1.0f;
  Game_Interpreter MainInterpreter;
  uint8_t reservedByte1 = 0;
  uint8_t reservedByte2 = 0;
  int32_t secondsClock = 0;
  int32_t reservedValue1 = 0;
  int32_t frameRateValue = 0;  // frames drawn in the last second (the status line writes it)
  int32_t currentBgmRow = -1;
  int32_t currentBgsRow = -1;
  int32_t measuredFrameRate = 0;
  int32_t statusValue = 0;
  int32_t systemVariable0 = 0;
  int32_t messageX = -1;
  int32_t messageY = -1;
  int32_t choiceX = -1;
  int32_t choiceY = -1;
  int32_t decideSe = -1;
  int32_t cursorSe = -1;
  int32_t cancelSe = -1;
  int32_t nextChoiceCursor = 0;
  int16_t toneR = 0, toneG = 0, toneB = 0;
  int16_t toneTargetR = 0, toneTargetG = 0, toneTargetB = 0;
  int16_t toneStartR = 0, toneStartG = 0, toneStartB = 0;
  int16_t toneRemaining = -1, toneTotal = -1;
  int16_t flashR = 0, flashG = 0, flashB = 0;
  int16_t flashRemaining = -1, flashTotal = -1;
  int32_t frameSkipIndex = 0;
  int32_t messageFontSize = 22;
  int32_t panoramaNumber = -1;
  int32_t panoramaSpeedX = 0;
  int32_t panoramaSpeedY = 0;
  int32_t fogNumber = -1;
  int32_t fogSpeedX = 0;
  int32_t fogSpeedY = 0;
  int32_t fogBlendKind = 0;
  int32_t fogOpacity = 255;
  int16_t partyChipValue = 0;
  int32_t keyRepeatDelay = 16;
  int32_t keyRepeatInterval = 5;
  uint8_t eventsMoveWhileBusy = 0;
  int16_t messageCursorX = 0;
  int16_t messageCursorOffsetY = 0;
  uint8_t mapShown = 1;
  int16_t followerSpacing = 2;
  int32_t textInputState = 0;
  int16_t textInputX = 0;
  int16_t textInputY = 0;
  int32_t typingSpeed = 120;
  int32_t defaultTextSpeed = 1000000;
  int32_t messageOpenDelay = 1;
  uint8_t choiceWindowFade = 1;
  int32_t cameraFollowOff = 0;
  int32_t shadowOffset = 0;
  int32_t mouseEnabled = 0;
  int32_t transitionIndex = -1;
  int32_t transitionFrames = 20;
  uint8_t transitionFlag = 0;
  std::vector<std::string> partyStrings;
  std::vector<int32_t> followerChipValues = std::vector<int32_t>(5, -1);
  int32_t choiceCursorBlend = 0;
  int32_t panoramaParallax = 0;
  int32_t fogParallax = 0;
  int32_t keyInputConfirmMode = 0;
  int32_t keyInputCancelMode = 0;
  std::array<int32_t, 3> keyCodes = {144, 145, 146};  // keyboard code of game keys 1..3
  std::array<int32_t, 3> padBits = {16, 32, 64};      // pad button bit of game keys 1..3
  int32_t frameCounter = 0;                           // modulo 10,000,000
  std::string systemTextA;
  std::string systemTextB;
  int32_t bgmMasterVolume = 100;
  int32_t bgsMasterVolume = 100;
  int32_t seMasterVolume = 100;
  std::string currentBgmFile;
  std::string currentBgsFile;
  int32_t bgmVolume = 0, bgmSpeed = 0, bgmLoopStart = 0;
  int32_t bgsVolume = 0, bgsSpeed = 0, bgsLoopStart = 0;
  std::string panoramaFileName;
  std::string fogFileName;
  std::string reservedTextA;
  std::string reservedTextB;
  std::string reservedTextC;
  uint8_t mouseCursorShown = 1;
  uint8_t followersEnabled = 1;
  int32_t characterDrawOffset = 0;
  int32_t textInputStyle = 1;
  int32_t routeNoWait = 0;
  int32_t rubyFontSize = 10;
  int32_t tileMode = 0;  // 0 tileset, 1 image tiles
  std::vector<std::string> imageTileNames;
  std::vector<int32_t> imageTileOffsetX;
  std::vector<int32_t> imageTileOffsetY;
  // The tile renderer sizes this list itself while it draws: a saved-game record that the
  // drawing writes into, on purpose.
  std::vector<int32_t> imageTileSizes;
  std::vector<int32_t> imageTileFrameCounts;
  std::vector<int32_t> imageTileFrameDurations;
  int32_t pictureNearestFilter = 0;
  int32_t mapFloatDrawing = 0;
  int32_t fontThickness = 5;
  int32_t saveWithoutTiles = 0;
  int32_t diagonalSpeedPercentX = 100;
  int32_t diagonalSpeedPercentY = 100;
  int32_t cameraOffsetX = 0;
  int32_t cameraOffsetY = 0;
  uint8_t padPovEnabled = 1;
  uint8_t padStickEnabled = 1;
  int32_t tileAreaRowHint = 0;
  int32_t effectScreen = -1;
  int32_t effectsEnabled = 0;
  int32_t hueModeA = 0;
  int32_t hueModeB = 0;
  std::array<int32_t, 3> hsbTargetA{}, hsbStartA{};
  int32_t blurTargetA = 0, blurStartA = 0;
  int32_t hsbRemainingA = 0, hsbTotalA = 0, blurRemainingA = 0, blurTotalA = 0;
  std::array<int32_t, 3> hsbTargetB{}, hsbStartB{};
  int32_t blurTargetB = 0, blurStartB = 0;
  int32_t hsbRemainingB = 0, hsbTotalB = 0, blurRemainingB = 0, blurTotalB = 0;
  int32_t captureSoft1 = -1, captureSoft2 = -1;
  int32_t captureGraphic1 = -1, captureGraphic2 = -1;
  int32_t captureRequest1 = 0, captureRequest2 = 0;
  int32_t captured2ThisFrame = 0, captured1ThisFrame = 0;
  int32_t mapMasked = 0;
  int32_t choiceMargin = 14;
  int32_t choiceYAdjust = 14;
  std::string reservedTextD;
  std::vector<std::string> fontNames = std::vector<std::string>(5);
  std::string extraFontName;
  std::vector<int32_t> fontFlags = std::vector<int32_t>(5, 0);
  int32_t languageOverride = -1;
  // Not in the saved part: the slot of the last save or applied load.
  int32_t lastSaveSlot = 0;
  // Not in the saved part: 1 once a save file was read into this record (a save snapshot's
  // state), 0 otherwise; the live record keeps 0.
  int32_t saveFlag = 0;
};

// Slots of fontNames and fontFlags (font slots 0..4).
inline constexpr size_t kFontSlotCount = 5;
// Followers that have a base-chip value of their own.
inline constexpr size_t kFollowerChipCount = 5;
