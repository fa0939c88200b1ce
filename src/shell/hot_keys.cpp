#include "shell/hot_keys.h"

#include <algorithm>

#include "catalogue/catalogue.h"
#include "data/file_utils.h"
#include "data/text_utils.h"
#include "game_globals.h"
#include "platform/gfx.h"
#include "platform/win.h"
#include "presentation/font_cache.h"
#include "presentation/game_picture_list.h"
#include "presentation/graphic_cache.h"
#include "presentation/shell_text.h"
#include "presentation/window_mode.h"
#include "shell/data_reload.h"
#include "shell/game_main.h"
#include "shell/graphics_restore.h"
#include "shell/shell_links.h"

namespace {

// Game.dat switches of the keys.
constexpr size_t kByteF4 = 22;
constexpr size_t kByteF5 = 23;
constexpr size_t kByteF8 = 24;
constexpr size_t kByteF11 = 25;
constexpr size_t kByteF12 = 26;
constexpr size_t kByteScreenshot = 27;
constexpr int kPrintScreenKey = 0xB7;
constexpr float kFrameSteps[3] = {1.0f, 0.5f, 0.25f};

bool Switch(const Game_Globals& g, size_t byte) {
  return g.BasicData.settingBytes[byte] != 0;
}

// The screen of the game drawn opaque black, or darkened with `alpha`, over its whole size
// cut down to a multiple of the screen scale; shown at once when `flip`.
void CoverScreen(int alpha) {
  const Game_Globals& g = G();
  const int scale = std::max(1, g.ScreenScale);
  Gfx_SetDrawScreen(kGfxBackScreen);
  Gfx_SetBright(255, 255, 255);
  Gfx_SetBlendMode(alpha >= 255 ? 0 : 1, alpha);
  Gfx_DrawBox(0, 0, g.ScreenWidth / scale * scale, g.ScreenHeight / scale * scale,
              Gfx_MakeColor(0, 0, 0), 1);
  Gfx_SetBlendMode(0, 255);
}

void StepFrameSkip(Game_Globals& g) {
  const int32_t index = std::clamp((g.FrameSkipIndex + 1) % 3, 0, 2);
  g.FrameSkipIndex = index;
  g.GameSystem.frameSkipIndex = index;
  g.GameSystem.frameStep = kFrameSteps[index];
}

void ToggleStatusLine(Game_Screen& screen) {
  // A refresh that was not drawn yet counts as the mode it asks for, so F8 always toggles.
  int32_t mode = screen.statusLineMode;
  if (mode == -10) mode = 0;
  if (mode == -11) mode = 1;
  screen.statusLineMode = (mode + 1) % 2;
}

// Test play, F11 without Shift: a notice over the game, then the edited data are read again
// and the game restarts its frame as after a load.
void ReloadEditedData(bool nested) {
  Game_Globals& g = G();
  CoverScreen(180);
  Game_ShellText& text = ShellText();
  text.SetDefaultFontSize(10);
  const uint32_t colour = Gfx_MakeColor(200, 200, 255);
  const std::pair<const char*, int> lines[] = {
      {"【注意】テストプレイ時はShiftを押しながらF11で全画面化になります（【非テストプレイ時】ならF"
       "11だけで全画面化です！）",
       150},
      {"・マップファイル", 168},
      {"・タイルセット設定", 186},
      {"・ユーザデータベース・システムデータベース", 204},
      {"・コモンイベント", 222},
      {"以上のファイルを最新版に更新しています。", 249},
      {"※可変データベースは更新されませんのでご注意下さい。", 294},
  };
  for (const auto& [key, y] : lines) text.DrawText(50, y, LookupMessageUtf8(key), colour);
  Gfx_Flip();
  // Inside an error box a command or a load is still running on the data: the frame loop
  // reloads after the pass.
  if (nested) {
    g.TestReloadPending = true;
  } else {
    ReloadGameDataForTest();
  }
  g.GameScreen.resetPending = true;
  g.GameScreen.hotKeyValue = 1;
  text.SetDefaultFontSize(g.GameSystem.messageFontSize);
}

void ResetByKey(bool nested) {
  Game_Globals& g = G();
  g.ResetHistory = 1;
  CoverScreen(255);
  Gfx_Flip();
  g.NetDownload.Abort();
  // The reset pass releases all of these again; inside an error box a running command or
  // load may still hold them, so there they are left to it.
  if (!nested) {
    ClearGraphicCache();
    g.FontCache.Clear();
    g.PictureList.Clear(true);  // every picture and its shared images
    LoadTextIcons();
  }
  g.GameScreen.runState = 0;
  g.GameScreen.resetPending = true;
}

void ServeWindowsKey(Game_Globals& g) {
  if (g.WindowsKeyPending && Win_IsActive() && g.WindowModeFlag == 0) {
    Win_SetSizeRate(1.0, -1.0);
    RequestGraphicsRestore();
    Win_SetMouseCursorShown(g.GameSystem.mouseCursorShown);
    g.WindowsKeyPending = 0;
  }
  if (g.GameInput.winKeyPressed) g.WindowsKeyPending = 1;
}

}  // namespace

void CopySelectedText() {
  const Game_Globals& g = G();
  if (g.SelectedText_to_ClipBoard_F2 < 1 || g.ClipBoard_Use < 1) return;
  std::string text;
  const int32_t cursor = g.GameScreen.choiceCursorShown;
  if (cursor >= 0 && cursor <= 9) {
    text = g.GameScreen.choiceTexts[static_cast<size_t>(cursor)];
  } else if (!TextOfPictureUnderMouse(text)) {
    return;
  }
  CopyTextToClipboard(StripTextCodes(text));
}

void HandleHotKeys(bool nested) {
  Game_Globals& g = G();
  const Game_Input& in = g.GameInput;
  Game_Screen& screen = g.GameScreen;
  if (in.f2Pressed && g.SelectedText_to_ClipBoard_F2 == 1) CopySelectedText();
  if (in.f3Pressed && g.TestPlayMode) {
    if (g.DebugWindowOpen == 0) {
      ShellLinks().OpenDebugWindow();
    } else {
      ShellLinks().CloseDebugWindow();
    }
  }
  if (in.f4Pressed && Switch(g, kByteF4)) StepWindowSize();
  if (in.f5Pressed && Switch(g, kByteF5)) StepFrameSkip(g);
  if (in.f8Pressed && Switch(g, kByteF8)) ToggleStatusLine(screen);
  if (in.f7Pressed && g.TestPlayMode) ShellLinks().ShowPictureList();
  if (in.f9Pressed && g.TestPlayMode) ShellLinks().ShowVariableList(1);
  if (in.f11Pressed) {
    if (!g.TestPlayMode) {
      if (Switch(g, kByteF11)) SwitchScreenMode();
    } else if (in.shiftHeld) {
      SwitchScreenMode();
    } else {
      ReloadEditedData(nested);
    }
  }
  if (in.f12Pressed && g.F12_Reset != 0 && Switch(g, kByteF12)) ResetByKey(nested);
  ServeWindowsKey(g);
  if (nested) return;
  const bool printScreen = in.rawKeys[kPrintScreenKey] && in.keyEnabled[kPrintScreenKey];
  if (Win_IsActive() && g.ScreenShotFlag != 0 && Switch(g, kByteScreenshot) &&
      (in.screenshotKeyHeld || printScreen)) {
    TakeScreenshot();
  }
}

void ServeHotKeysAfterFrame() {
  Game_Globals& g = G();
  HandleHotKeys(false);
  ShellLinks().ServeDebugWindow();
  if (g.TestReloadPending) {
    g.TestReloadPending = false;
    ReloadGameDataForTest();
  }
  RunRequestedGraphicsRestore();
}
