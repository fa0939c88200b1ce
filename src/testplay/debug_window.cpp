#include "testplay/debug_window.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "data/text_convert.h"
#include "game_globals.h"
#include "platform/font.h"
#include "platform/gfx.h"
#include "platform/gfx_draw.h"
#include "platform/gfx_shapes.h"
#include "platform/gfx_surface.h"
#include "platform/sys.h"
#include "platform/win_debug.h"
#include "testplay/debug_log.h"

namespace {

constexpr int kLineHeight = 12;
constexpr int kFontSize = 12;
constexpr int kLogAreaHeight = 439;  // the log field; the status line and the button below
constexpr int kWheelLines = 3;       // lines scrolled back per wheel step

struct DebugWindowState {
  bool shown = false;    // the platform shows it (a window or the panel)
  int scrolledBack = 0;  // lines above the end of the log; 0 follows the log
  int32_t font = -1;
};

DebugWindowState& State() {
  static DebugWindowState state;
  return state;
}

int32_t WindowFont() {
  DebugWindowState& s = State();
  // The game's font cache deletes every font when it clears: make it again then.
  if (s.font <= 0 || Font_IsValid(s.font) == 0) {
    s.font = Font_Create(LookupMessageUtf8("Meiryo"), kFontSize, 1, 2, -1, 0);
  }
  return s.font;
}

// The log's shown tail as lines of UTF-8. A tail that begins inside a double-byte character
// converts that byte to one replacement character; the rest of the line stays.
std::vector<std::string> ShownLines(std::string_view utf8) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= utf8.size()) {
    size_t end = utf8.find('\n', start);
    if (end == std::string_view::npos) end = utf8.size();
    std::string_view line = utf8.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();  // the last CR LF
  return lines;
}

// The window's own labels are Japanese whatever the interface language.
void DrawContent(const std::vector<std::string>& lines) {
  const uint32_t face = Gfx_MakeColor(240, 240, 240);
  const uint32_t white = Gfx_MakeColor(255, 255, 255);
  const uint32_t black = Gfx_MakeColor(0, 0, 0);
  const uint32_t shade = Gfx_MakeColor(160, 160, 160);
  Gfx_SetBlendMode(0, 255);
  Gfx_SetBright(255, 255, 255);
  Gfx_DrawBox(0, 0, kDebugWindowWidth, kDebugWindowHeight, face, 1);
  Gfx_DrawBox(0, 0, kDebugWindowWidth, kLogAreaHeight, white, 1);
  Gfx_DrawBox(0, 0, kDebugWindowWidth, kLogAreaHeight, shade, 0);
  const int32_t font = WindowFont();
  const int rows = (kLogAreaHeight - 4) / kLineHeight;
  const int scrolledBack =
      std::clamp(State().scrolledBack, 0, std::max(0, static_cast<int>(lines.size()) - rows));
  State().scrolledBack = scrolledBack;
  const int last = static_cast<int>(lines.size()) - scrolledBack;
  const int first = std::max(0, last - rows);
  if (font > 0) {
    for (int i = first; i < last; ++i) {
      Font_DrawTextWith(3, 2 + (i - first) * kLineHeight, lines[static_cast<size_t>(i)], black,
                        font);
    }
  }
  // The status line (sunken) and the save button.
  Gfx_DrawBox(0, 444, 141, 472, shade, 0);
  const Win_Rect& b = kDebugSaveButton;
  Gfx_DrawBox(b.left, b.top, b.right, b.bottom, Gfx_MakeColor(225, 225, 225), 1);
  Gfx_DrawBox(b.left, b.top, b.right, b.bottom, shade, 0);
  if (font > 0) {
    Font_DrawTextWith(2, 452, " F3:デバッグウィンドウ切換", black, font);
    Font_DrawTextWith(b.left + 5, 453, "ログ保存", black, font);
  }
}

// The display that holds the game window: the one recorded at start-up when it does, else
// the nearest one.
Win_Rect DisplayOfGameWindow(const Win_Rect& game) {
  const auto& m = G().MonitorRect;
  const int cx = game.left + (game.right - game.left) / 2;
  const int cy = game.top + (game.bottom - game.top) / 2;
  if (m[2] > m[0] && m[3] > m[1] && cx >= m[0] && cx < m[2] && cy >= m[1] && cy < m[3]) {
    return {m[0], m[1], m[2], m[3]};
  }
  Win_Rect display;
  if (!Win_GetDisplayRect(Win_GetNearestDisplay(cx, cy), display)) display = game;
  return display;
}

}  // namespace

Win_Rect DebugWindowPlace(const Win_Rect& game, const Win_Rect& display) {
  const int left = std::min(game.right + 2, display.right - 200);
  return {left, game.top, left + kDebugWindowWidth, game.top + kDebugWindowHeight};
}

void OpenDebugWindow() {
  Game_Globals& g = G();
  DebugWindowState& s = State();
  if (s.shown) Win_DebugWindowClose();
  Win_Rect game;
  s.shown = Win_GetWindowRect(game) &&
            Win_DebugWindowOpen(DebugWindowPlace(game, DisplayOfGameWindow(game)), kDebugSaveButton,
                                "デバッグウィンドウ");
  s.scrolledBack = 0;
  g.DebugLogText.clear();
  g.DebugLogChanged = 1;
  g.DebugWindowOpen = 1;
}

void CloseDebugWindow() {
  G().DebugWindowOpen = 0;
  DebugWindowState& s = State();
  if (s.shown) Win_DebugWindowClose();
  s.shown = false;
}

std::string DebugWindowShownText() {
  return CodePageToUtf8(DebugLogShownText(G().DebugLogText), GameCodePageName());
}

void RefreshDebugWindow() {
  Game_Globals& g = G();
  g.DebugLogChanged = 0;
  if (!g.DebugWindowOpen || !State().shown) return;
  const std::string text = DebugWindowShownText();
  const int32_t screen = Gfx_MakeScreen(kDebugWindowWidth, kDebugWindowHeight, 0);
  if (screen <= 0) return;
  const int32_t drawScreen = Gfx_GetDrawScreen();
  Gfx_SetDrawScreen(screen);
  DrawContent(ShownLines(text));
  Gfx_SetDrawScreen(drawScreen);
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  if (Gfx_ReadPixels(screen, pixels, &width, &height)) {
    Win_DebugWindowPresent(pixels, width, height, text);
  }
  Sys_DeleteHandle(screen);
}

void ServeDebugWindow() {
  Game_Globals& g = G();
  DebugWindowState& s = State();
  if (g.DebugWindowOpen && s.shown) {
    const Win_DebugWindowEvents events = Win_DebugWindowTakeEvents();
    if (events.closeClicked) {
      CloseDebugWindow();
    } else {
      if (events.wheelSteps != 0) {
        s.scrolledBack = std::max(0, s.scrolledBack + events.wheelSteps * kWheelLines);
        RefreshDebugWindow();
      }
      if (events.saveClicked && SaveDebugLogFile()) {
        // The desktop opens the file beside the game; the notice waits for the frame loop.
        Sys_OpenWithDesktop(g.ProgramFolder + "DebugLog.txt");
        g.TestPlayNotices.push_back(
            LookupMessageUtf8("デバッグウィンドウの内容をDebugLog.txtにセーブしました"));
      }
    }
  }
}
