// The numbered system variables 0..143. Plain fields of Game_System are rows of one table
// (field, width, clamp, read-only); every number whose read or write is more than a copy is a
// case of its own below.
#include <algorithm>
#include <array>
#include <climits>

#include "game_globals.h"
#include "interpreter/game_random.h"
#include "interpreter/key_codes.h"
#include "interpreter/system_values.h"
#include "map/parallax_layer.h"
#include "platform/inp.h"
#include "platform/timer.h"
#include "platform/win.h"
#include "presentation/game_system.h"
#include "presentation/window_mode.h"

namespace {

constexpr int32_t kVariableCount = 144;  // 0..143 read
constexpr int32_t kLastWritable = 138;

enum class Kind : uint8_t {
  Nothing,  // holds nothing: reads -1
  Zero,     // nothing stores it: reads 0
  Int32,
  Int16,    // sign-extended on read, low 16 bits stored
  Int8,     // sign-extended on read, low 8 bits stored
  Flag8,    // unsigned byte, written clamped
  Special,  // its own case below
};

struct Row {
  Kind kind = Kind::Nothing;
  bool readOnly = false;
  int32_t Game_System::*i32 = nullptr;
  int16_t Game_System::*i16 = nullptr;
  uint8_t Game_System::*u8 = nullptr;
  int32_t low = INT32_MIN;
  int32_t high = INT32_MAX;
};

constexpr Row Field(int32_t Game_System::*f, int32_t low = INT32_MIN, int32_t high = INT32_MAX) {
  return {Kind::Int32, false, f, nullptr, nullptr, low, high};
}
constexpr Row ReadOnly(int32_t Game_System::*f) {
  return {Kind::Int32, true, f, nullptr, nullptr};
}
constexpr Row Field16(int16_t Game_System::*f) {
  return {Kind::Int16, false, nullptr, f, nullptr};
}
constexpr Row Field8(uint8_t Game_System::*f) {
  return {Kind::Int8, false, nullptr, nullptr, f};
}
constexpr Row Flag8(uint8_t Game_System::*f) {
  return {Kind::Flag8, false, nullptr, nullptr, f, 0, 1};
}
constexpr Row Zero() {
  return {Kind::Zero, true};
}
constexpr Row Special() {
  return {Kind::Special};
}

using S = Game_System;

constexpr std::array<Row, kVariableCount> MakeTable() {
  std::array<Row, kVariableCount> t{};          // every row not named holds nothing
  t[0] = Field(&S::systemVariable0);            // face graphic of messages
  for (int n : {1, 2, 3, 4}) t[n] = Special();  // -1 writes a default
  t[5] = Field16(&S::messageCursorX);
  t[6] = Field16(&S::messageCursorOffsetY);
  t[7] = Field(&S::nextChoiceCursor);
  t[8] = Field(&S::messageFontSize);
  t[9] = Field(&S::typingSpeed);
  t[10] = Field(&S::messageOpenDelay);
  t[11] = Field(&S::defaultTextSpeed);
  t[12] = t[13] = Special();
  t[14] = Field8(&S::choiceWindowFade);
  t[15] = Field(&S::keyRepeatDelay, 1);
  t[16] = Field(&S::keyRepeatInterval, 1);
  t[17] = Field(&S::decideSe);
  t[18] = Field(&S::cursorSe);
  t[19] = Field(&S::cancelSe);
  t[20] = Special();
  t[21] = Field(&S::shadowOffset);
  t[22] = Field(&S::choiceCursorBlend, 0, 3);
  t[23] = Field(&S::rubyFontSize, 0);
  t[24] = ReadOnly(&S::saveFlag);
  t[25] = Field(&S::lastSaveSlot);
  t[26] = t[27] = Special();  // only with game data of version 230 or later
  t[28] = Field(&S::frameCounter);
  t[29] = Field(&S::secondsClock);
  t[30] = t[31] = Special();
  t[32] = ReadOnly(&S::frameRateValue);
  t[33] = t[35] = Special();
  t[36] = Field16(&S::partyChipValue);
  t[37] = Field16(&S::followerSpacing);
  t[39] = Special();
  t[40] = Field16(&S::textInputX);
  t[41] = Field16(&S::textInputY);
  t[42] = Field(&S::textInputStyle, 0, 3);
  // 43..47 and 51 are the download's figures, 48 its state.
  for (int n : {43, 44, 45, 46, 47, 48, 51}) t[n] = Special();
  t[49] = Zero();  // nothing in this player sets it
  t[50] = ReadOnly(&S::routeNoWait);
  for (int n = 52; n <= 57; ++n) t[n] = Special();  // key assignment
  t[59] = Field(&S::keyInputConfirmMode);
  t[60] = Field(&S::keyInputCancelMode);
  t[61] = Special();  // the fog number: the layer is set up again
  t[62] = Field(&S::fogSpeedX);
  t[63] = Field(&S::fogSpeedY);
  t[64] = Field(&S::fogBlendKind);
  t[65] = Field(&S::fogOpacity);
  t[66] = Special();  // the panorama number likewise
  t[67] = Field(&S::panoramaSpeedX);
  t[68] = Field(&S::panoramaSpeedY);
  t[69] = t[70] = Zero();
  t[71] = t[72] = Special();
  t[73] = Field(&S::mouseEnabled);
  t[74] = t[75] = Special();
  for (int n = 76; n <= 82; ++n) t[n] = Special();  // clock
  t[83] = t[84] = t[85] = Special();
  for (int n = 87; n <= 91; ++n) t[n] = Special();  // follower shadows
  t[95] = Field(&S::bgmVolume);
  t[96] = Field(&S::bgmSpeed);
  t[97] = Field(&S::bgsVolume);
  t[98] = Field(&S::bgsSpeed);
  t[100] = Field(&S::bgmMasterVolume, 0);
  t[101] = Field(&S::bgsMasterVolume, 0);
  t[102] = Field(&S::seMasterVolume);
  t[104] = t[105] = t[108] = t[110] = t[111] = t[112] = Special();
  t[113] = t[114] = Zero();
  for (int n = 115; n <= 119; ++n) t[n] = Special();
  t[120] = Special();
  t[121] = ReadOnly(&S::tileAreaRowHint);
  t[122] = Field(&S::mapFloatDrawing, 0, 1);
  t[123] = Field(&S::pictureNearestFilter, 0, 1);
  t[125] = Special();
  t[127] = Field(&S::saveWithoutTiles, 0, 1);
  t[129] = Field(&S::diagonalSpeedPercentX, 0, 10000);
  t[130] = Field(&S::diagonalSpeedPercentY, 0, 10000);
  t[131] = Field(&S::cameraOffsetX, -99999, 99999);
  t[132] = Field(&S::cameraOffsetY, -99999, 99999);
  t[134] = Flag8(&S::padPovEnabled);
  t[135] = Flag8(&S::padStickEnabled);
  t[137] = t[138] = Special();
  t[143] = Zero();
  return t;
}

constexpr std::array<Row, kVariableCount> kTable = MakeTable();

int32_t ScreenScale() {
  return std::max(G().ScreenScale, 1);
}

// Map scroll in pixels, folded into the map's width (or height) so that a view past the
// far edge of a looping map reads as a negative offset. `visibleTwice` is the tiles of
// the screen times two (20 across, 15 down).
int32_t ReadScroll(int32_t quarterPixels, int32_t tiles, int32_t visibleTwice) {
  const int64_t t = G().TileSize;
  const int64_t span = tiles * t;
  int64_t s = quarterPixels / 4;
  if (span <= 0) return static_cast<int32_t>(s);
  s %= span;
  while (2 * s > (2 * tiles - visibleTwice) * t) s -= span;
  return static_cast<int32_t>(s);
}

int64_t Clamp64(int64_t v, int64_t low, int64_t high) {
  // A map smaller than the screen has its far limit below the near one: the near one wins.
  return std::max(low, std::min(v, high));
}

void WriteScrollX(int32_t value) {
  Game_Map& map = G().GameMap;
  const int64_t t = G().TileSize;
  const int64_t w = map.GetWidth();
  const int64_t v = map.loopHorizontal ? Clamp64(value, 1 - 10 * t, (w - 10) * t)
                                       : Clamp64(value, 0, (w - 20) * t);
  map.scrollX = static_cast<int32_t>(std::clamp<int64_t>(v * 4, INT32_MIN, INT32_MAX));
}

void WriteScrollY(int32_t value) {
  Game_Map& map = G().GameMap;
  const int64_t t = G().TileSize;
  const int64_t h = map.GetHeight();
  // T x 7.5 and (H - 7.5) x T truncated toward zero.
  const int64_t v = map.loopVertical ? Clamp64(value, -(t * 15 / 2) - 1, (2 * h - 15) * t / 2 + 1)
                                     : Clamp64(value, 0, (h - 15) * t + 1);
  map.scrollY = static_cast<int32_t>(std::clamp<int64_t>(v * 4, INT32_MIN, INT32_MAX));
}

int32_t ScreenSizeCode() {
  const int32_t w = G().ScreenWidth / ScreenScale();
  const int32_t h = G().ScreenHeight / ScreenScale();
  if (w == 320 && h == 240) return 0;
  if (w == 640 && h == 480) return 1;
  if (w == 800 && h == 600) return 2;
  return -1;
}

// Follower k's (1..5) shadow number; the list may be short after an odd save: a missing
// follower reads -1 (the player's) and a write grows the list.
int32_t ReadFollowerShadow(const Game_System& s, int32_t k) {
  const auto& list = s.followerChipValues;
  return list.size() < static_cast<size_t>(k) ? -1 : list[static_cast<size_t>(k) - 1];
}

int32_t& FollowerShadow(Game_System& s, int32_t k) {
  auto& list = s.followerChipValues;
  if (list.size() < static_cast<size_t>(k)) list.resize(static_cast<size_t>(k), -1);
  return list[static_cast<size_t>(k) - 1];
}

void ApplyFrameSkip(Game_System& s, int32_t value) {
  static constexpr float kSteps[3] = {1.0f, 0.5f, 0.25f};
  const int32_t level = std::clamp(value, 0, 2);
  s.frameSkipIndex = level;
  G().FrameSkipIndex = level;
  s.frameStep = kSteps[level];
}

}  // namespace

Game_System& Game_SystemValues::System() const {
  return system_ ? *system_ : G().GameSystem;
}

namespace {

int32_t ClockField(int32_t n) {
  const Game_Screen& screen = G().GameScreen;
  const Time_LocalDate now =
      n == 76 ? Time_GetLocalDate()
              : Time_GetDate(screen.clockUniversal == 1, screen.clockOffsetSeconds);
  switch (n) {
    case 76:
      return now.daylightSaving;
    case 77:
      return now.year;
    case 78:
      return now.month;
    case 79:
      return now.day;
    case 80:
      return now.hour;
    case 81:
      return now.minute;
    default:
      return now.second;
  }
}

// The sound levels act on the playing music and background sound at once; the sound manager
// stores the values where the reads find them. False for every other number.
bool WriteSoundLevel(int32_t n, int32_t value) {
  Game_SoundManager& sound = G().SoundManager;
  switch (n) {
    case 95:
    case 97:
      sound.SetVolumePercent(n == 95 ? 0 : 1, value);
      return true;
    case 96:
    case 98:
      sound.SetSpeedPercent(n == 96 ? 0 : 1, value);
      return true;
    case 100:
    case 101:
      sound.SetMasterVolume(n - 100, value);
      return true;
    default:
      return false;
  }
}

}  // namespace

int32_t Game_SystemValues::GetSystemVariable(int32_t n) {
  if (n < 0 || n >= kVariableCount) return -1;
  const Row& row = kTable[static_cast<size_t>(n)];
  Game_System& s = System();
  Game_Globals& g = G();
  switch (row.kind) {
    case Kind::Nothing:
      return -1;
    case Kind::Zero:
      return 0;
    case Kind::Int32:
      return s.*row.i32;
    case Kind::Int16:
      return s.*row.i16;
    case Kind::Int8:
      return static_cast<int8_t>(s.*row.u8);
    case Kind::Flag8:
      return s.*row.u8;
    case Kind::Special:
      break;
  }
  switch (n) {
    case 1:
      return s.messageX;
    case 2:
      return s.messageY;
    case 3:
      return s.choiceX;
    case 4:
      return s.choiceY;
    case 12:
      return g.GameScreen.messageOpenState;
    case 13:
      return s.MainInterpreter.commands() != nullptr ? 1 : 0;
    case 20:
      return g.GameScreen.choiceCursorShown;
    case 26:
      return s.choiceMargin;
    case 27:
      return s.choiceYAdjust;
    case 30: {
      // In 64 bits: a written start may lie anywhere.
      const int64_t ms = int64_t{Time_GetMs()} - g.GameScreen.frameValue;
      return static_cast<int32_t>(std::clamp<int64_t>(ms, INT32_MIN, 1999));
    }
    case 31:
      return g.GameScreen.measuredFps;
    case 33:
      return s.frameSkipIndex;
    case 35:
      return g.GamePlayer.IsMoving() ? 1 : 0;
    case 39:
      return g.TextInputResult;
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
    case 48:
      return g.NetDownload.Published(n - 43);
    case 51:
      return g.NetDownload.LastHttpStatus();
    case 52:
    case 53:
    case 54:
      return s.keyCodes[static_cast<size_t>(n - 52)];
    case 55:
    case 56:
    case 57:
      return GetKeyAssignment(n - 55, false, &s);
    case 61:
      return s.fogNumber;
    case 66:
      return s.panoramaNumber;
    case 71:
      return g.GameInput.mouseX;
    case 72:
      return g.GameInput.mouseY;
    case 74:
      return s.mouseCursorShown != 0 ? 1 : 0;
    case 76:
    case 77:
    case 78:
    case 79:
    case 80:
    case 81:
    case 82:
      return ClockField(n);
    case 75:
      return g.GameScreen.clockUniversal;
    case 83:
      return g.GameScreen.clockOffsetSeconds;
    case 84:
      return ScreenSizeCode();
    case 85:
      return g.SoftModeFlag != 0 ? 1 : 0;
    case 87:
    case 88:
    case 89:
    case 90:
    case 91:
      return ReadFollowerShadow(s, n - 86);
    case 104:
      return ReadScroll(g.GameMap.scrollX, g.GameMap.GetWidth(), 20);
    case 105:
      return ReadScroll(g.GameMap.scrollY, g.GameMap.GetHeight(), 15);
    case 108:
      return g.GameScreen.commandsThisFrame;
    case 110:
      return static_cast<int32_t>(NextRandom(1));
    case 120:
      return g.ResetHistory;
    case 111:
      return Win_IsActive() ? 1 : 0;
    case 112:
      return g.TestPlayMode != 0 ? 1 : 0;
    case 115:
      return 319;
    case 116:
      return g.ScreenWidth / ScreenScale();
    case 117:
      return g.ScreenHeight / ScreenScale();
    case 118:
      return g.TileSize;
    case 119:
      return g.ScreenScale;
    case 125:
      return s.fontThickness;
    case 137:
      return static_cast<int32_t>((Win_GetSizeRate() + 0.001) * 100.0);
    case 138:
      return g.WindowModeFlag == 0 ? 2 : g.WindowMaximized != 0 ? 1 : 0;
    default:
      return 0;
  }
}

void Game_SystemValues::SetSystemVariable(int32_t n, int32_t value) {
  if (n < 0 || n > kLastWritable) return;
  const Row& row = kTable[static_cast<size_t>(n)];
  Game_System& s = System();
  Game_Globals& g = G();
  if (row.readOnly) return;
  // Only the live system's levels reach the sounds that play.
  if (&s == &g.GameSystem && WriteSoundLevel(n, value)) return;
  switch (row.kind) {
    case Kind::Nothing:
    case Kind::Zero:
      return;
    case Kind::Int32:
      s.*row.i32 = std::clamp(value, row.low, row.high);
      return;
    case Kind::Int16:
      s.*row.i16 = static_cast<int16_t>(value);
      return;
    case Kind::Int8:
      s.*row.u8 = static_cast<uint8_t>(value);
      return;
    case Kind::Flag8:
      s.*row.u8 = static_cast<uint8_t>(std::clamp(value, row.low, row.high));
      return;
    case Kind::Special:
      break;
  }
  const int32_t t = g.TileSize;
  switch (n) {
    case 1:
      s.messageX = value == -1 ? t / 2 : value;
      return;
    case 2:
      s.messageY = value == -1 ? static_cast<int32_t>(t * 9.5) : value;
      return;
    case 3:
      s.choiceX = value == -1 ? t * 10 : value;
      return;
    case 4:
      s.choiceY = value == -1 ? 170 / ScreenScale() : value;
      return;
    case 26:
    case 27:
      if (GameDataVersion() >= 230) (n == 26 ? s.choiceMargin : s.choiceYAdjust) = value;
      return;
    case 30:
      g.GameScreen.frameValue = value;
      return;
    case 33:
      ApplyFrameSkip(s, value);
      return;
    case 52:
    case 53:
    case 54:
      SetKeyAssignment(value, n - 52, true, &s);
      return;
    case 55:
    case 56:
    case 57:
      SetKeyAssignment(value, n - 55, false, &s);
      return;
    case 71:
    case 72: {
      // The other coordinate keeps the cursor's place.
      int x = 0, y = 0;
      Inp_GetMousePos(x, y);
      if (n == 71) {
        x = value * ScreenScale();
        g.GameInput.mouseX = value;
      } else {
        y = value * ScreenScale();
        g.GameInput.mouseY = value;
      }
      Inp_SetMousePos(x, y);
      return;
    }
    case 74:
      s.mouseCursorShown = value != 0 ? 1 : 0;
      ApplyMouseCursorShown();
      return;
    case 61:
      // The layer takes the new number now; without a layer yet, its next draw sees the
      // number differ and sets itself up then.
      s.fogNumber = value;
      if (g.GameScreen.fogLayer) g.GameScreen.fogLayer->SetupFog();
      return;
    case 66:
      s.panoramaNumber = value;
      if (g.GameScreen.panoramaLayer) g.GameScreen.panoramaLayer->SetupPanorama();
      return;
    case 137:
      SetWindowScalePercent(value);
      return;
    case 138:
      SetScreenMode(value);
      return;
    // The clock mode and offset are kept (until a reset) for the time fields; follower 1's
    // shadow number is not theirs.
    case 75:
      g.GameScreen.clockUniversal = value;
      return;
    case 83:
      g.GameScreen.clockOffsetSeconds = value;
      return;
    case 87:
      FollowerShadow(s, 1) = value;
      return;
    case 88:
    case 89:
    case 90:
    case 91:
      FollowerShadow(s, n - 86) = value;
      return;
    case 104:
      WriteScrollX(value);
      return;
    case 105:
      WriteScrollY(value);
      return;
    case 110:
      NextRandom(2, static_cast<uint32_t>(value));
      return;
    case 48:
      if (value == -1) g.NetDownload.Abort();
      return;
    case 120:
      g.ResetHistory = std::clamp(value, 0, 2);
      return;
    case 125: {
      const int32_t thickness = std::clamp(value, 1, 10);
      if (thickness != s.fontThickness) {
        s.fontThickness = thickness;
        g.FontCache.Clear();
      }
      return;
    }
    default:
      // Read-only (12, 13, 20, 31, 35, 39, 43..47, 51, 76..82, 84, 85, 108, 111, 112,
      // 115..119).
      return;
  }
}
