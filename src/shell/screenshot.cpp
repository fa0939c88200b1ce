// The screenshot key: the back screen saved as a PNG in the game folder, named by the local
// date and time, then a notice over the game until a key is pressed. A second shot in the
// same second gets the suffix "_2" (then "_3", ...), so that no shot replaces another, and a
// shot that could not be written is told as such, never as taken, with the cause the system
// gave (a full disk, the file-size limit, no permission).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "data/file_utils.h"
#include "game_globals.h"
#include "platform/file.h"
#include "platform/file_write.h"
#include "platform/gfx.h"
#include "platform/sys.h"
#include "platform/timer.h"
#include "presentation/shell_text.h"
#include "shell/hot_keys.h"
#include "shell/status_line.h"

namespace {

constexpr int kFrameCommandBudget = 5000000;
constexpr int kPngLevel = 6;
// Shots within one second beyond this many replace the last name (a held key takes a few).
constexpr int kMaxShotsPerSecond = 1000;

// The first name of the second that names no file of the game folder yet.
std::string ScreenshotName() {
  const Time_LocalDate d = Time_GetLocalDate();
  char base[96];
  std::snprintf(base, sizeof base, "ScreenShot_%d_%02d%02d_%02d_%02d_%02d", d.year, d.month, d.day,
                d.hour, d.minute, d.second);
  std::string name = std::string(base) + ".png";
  for (int n = 2; n <= kMaxShotsPerSecond && File_PlainKind(G().ProgramFolder + name) != 0; ++n) {
    name = std::string(base) + "_" + std::to_string(n) + ".png";
  }
  return name;
}

// The lines of the notice: taken and the name, or the write failure naming the file, the
// general hint and, where the system gave one the player can act on, its cause.
std::vector<std::string> NoticeLines(const std::string& name, bool saved, File_WriteReason reason) {
  if (saved) return {LookupMessageUtf8("スクリーンショットを撮影しました"), name};
  const std::string text = WithWriteFailureCause(
      FormatMessageText(
          LookupMessageUtf8("%sに書き込めませんでした。\r\nアクセス権限などをご確認下さい。"),
          {name}),
      reason);
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    const size_t cut = text.find("\r\n", start);
    lines.push_back(text.substr(start, cut - start));
    if (cut == std::string::npos) break;
    start = cut + 2;
  }
  return lines;
}

void DrawNotice(const std::string& name, bool saved, File_WriteReason reason) {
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
  // The first two lines stand where a taken shot's do; a cause goes one line further down,
  // still inside the band.
  const int top = offset + static_cast<int>(h / 2.1) * scale;
  const int step = offset + static_cast<int>(h / 1.9) * scale - top;
  const std::vector<std::string> lines = NoticeLines(name, saved, reason);
  for (size_t i = 0; i < lines.size(); ++i) {
    text.DrawText(centre - text.TextWidth(lines[i]) / 2, top + static_cast<int>(i) * step, lines[i],
                  white);
  }
  text.SetDefaultFontSize(g.GameSystem.messageFontSize);
  Gfx_Flip();
}

}  // namespace

void TakeScreenshot() {
  Game_Globals& g = G();
  SetStatusTitle(LookupMessageUtf8("スクリーンショット撮影中です、しばらくお待ち下さい"));
  const std::string name = ScreenshotName();
  const int32_t shot = Gfx_MakeScreen(g.ScreenWidth, g.ScreenHeight, 0);
  bool saved = false;
  File_WriteReason reason = File_WriteReason::Other;
  if (shot != -1) {
    Gfx_CopyScreenToGraph(0, 0, g.ScreenWidth, g.ScreenHeight, shot);
    saved = Gfx_SaveGraphPng(g.ProgramFolder + name, shot, kPngLevel, &reason) == 0;
    Gfx_DeleteGraph(shot);
  }
  DrawNotice(name, saved, reason);

  Game_Input& in = g.GameInput;
  const Game_ModalInputWait wait(in);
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
