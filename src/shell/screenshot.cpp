// The screenshot key: the back screen saved as a PNG in the game folder, named by the local
// date and time, then a notice over the game until a key is pressed.
#include <algorithm>
#include <cstdio>
#include <string>

#include "catalogue/catalogue.h"
#include "game_globals.h"
#include "platform/gfx.h"
#include "platform/sys.h"
#include "platform/timer.h"
#include "presentation/shell_text.h"
#include "shell/hot_keys.h"
#include "shell/status_line.h"

namespace {

constexpr int kFrameCommandBudget = 5000000;
constexpr int kPngLevel = 6;

std::string ScreenshotName() {
  const Time_LocalDate d = Time_GetLocalDate();
  char name[96];
  std::snprintf(name, sizeof name, "ScreenShot_%d_%02d%02d_%02d_%02d_%02d.png", d.year, d.month,
                d.day, d.hour, d.minute, d.second);
  return name;
}

void DrawNotice(const std::string& name) {
  const Game_Globals& g = G();
  const int scale = std::max(1, g.ScreenScale);
  const int h = g.ScreenHeight / scale;
  Game_ShellText& text = ShellText();
  text.SetDefaultFontSize(12);
  Gfx_SetDrawScreen(kGfxBackScreen);
  Gfx_SetBright(255, 255, 255);
  Gfx_SetBlendMode(1, 180);
  Gfx_DrawBox(0, static_cast<int>(h * 0.4 * scale), g.ScreenWidth,
              static_cast<int>(h * 0.6 * scale), Gfx_MakeColor(0, 90, 0), 1);
  Gfx_SetBlendMode(0, 255);
  int offset = 0;
  if (g.TileSize == 16) offset = scale == 1 ? -10 : scale == 2 ? -20 : 0;
  const int centre = ((g.ScreenWidth / scale) / 2) * scale;
  const uint32_t white = Gfx_MakeColor(255, 255, 255);
  const std::string taken = LookupMessageUtf8("スクリーンショットを撮影しました");
  text.DrawText(centre - text.TextWidth(taken) / 2, offset + static_cast<int>(h / 2.1) * scale,
                taken, white);
  text.DrawText(centre - text.TextWidth(name) / 2, offset + static_cast<int>(h / 1.9) * scale, name,
                white);
  text.SetDefaultFontSize(g.GameSystem.messageFontSize);
  Gfx_Flip();
}

}  // namespace

void TakeScreenshot() {
  Game_Globals& g = G();
  SetStatusTitle(LookupMessageUtf8("スクリーンショット撮影中です、しばらくお待ち下さい"));
  const std::string name = ScreenshotName();
  const int32_t shot = Gfx_MakeScreen(g.ScreenWidth, g.ScreenHeight, 0);
  if (shot != -1) {
    Gfx_CopyScreenToGraph(0, 0, g.ScreenWidth, g.ScreenHeight, shot);
    // A shot that cannot be saved gives no message: the notice shows all the same.
    Gfx_SaveGraphPng(g.ProgramFolder + name, shot, kPngLevel);
    Gfx_DeleteGraph(shot);
  }
  DrawNotice(name);

  Game_Input& in = g.GameInput;
  while (Sys_ProcessMessages() == 0) {
    in.UpdateModal();
    if (in.f12Held || in.f11Held) {
      HandleHotKeys(true);
      return;
    }
    if (in.confirmPressed || in.escPressed || in.mouseLeftPressed || in.mouseRightPressed) {
      g.GameScreen.statusLineMode = g.TestPlayMode ? -11 : -10;
      return;
    }
    Time_Wait(16);
  }
  // The window closed during the notice: the game ends at once.
  g.GameScreen.commandsThisFrame = kFrameCommandBudget;
  g.GameScreen.runState = -1;
}
