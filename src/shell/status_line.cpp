/*
 * Turns the window title into a status line, refreshed by DrawStatusLine once per drawn frame.
 * Each frame first lets the window-size notice claim the title. It then picks a title by the
 * screen's status-line mode: the game's title for 0 or -10, or a frame-rate line for 1 or -11. In
 * test play that frame-rate line is a load report every fifth frame. Between frames the state
 * lives in G().StatusLine, and the lastMode stored at the end of a frame decides whether mode 0
 * sets its title again.
 */
#include "shell/status_line.h"

#include <algorithm>
#include <cstdio>

#include "catalogue/catalogue.h"
#include "data/text_utils.h"
#include "game_globals.h"
#include "interpreter/message_format.h"
#include "platform/gfx.h"
#include "platform/inp.h"
#include "platform/sys.h"
#include "platform/timer.h"
#include "platform/win.h"
#include "presentation/shell_text.h"
#include "shell/frame_rate.h"

void DrawDebugOverlay();

namespace {

constexpr size_t kStringTitle = 0;      // Game.dat: the game's title
constexpr size_t kStringTitlePlus = 8;  // Game.dat: a text that follows the title
constexpr size_t kByteF5Key = 23;       // Game.dat: the frame-skip key is offered
constexpr int64_t kNoticeMs = 3500;
constexpr int kMaxBarSigns = 21;
constexpr int kReportEvery = 5;  // drawn frames between two test-play reports

std::string SoftMark() {
  return G().SoftModeFlag >= 1 ? LookupMessageUtf8("【ソフトウェアモード】") : "";
}

const std::string& GameString(size_t index) {
  static const std::string empty;
  const auto& strings = G().BasicData.settingStrings;
  // An index past the table yields the static empty string, so the returned reference stays valid
  // after the call.
  return index < strings.size() ? strings[index] : empty;
}

// The largest of five entries, a negative first one counting as 0.
template <typename T>
T LargestOfFive(const T* values) {
  T largest = std::max<T>(values[0], 0);
  for (int i = 1; i < 5; ++i) largest = std::max(largest, values[i]);
  return largest;
}

std::string FrameRateTitle(const Game_Globals& g, int32_t internal) {
  static const char* const kLabels[3] = {"高スペック用/なめらか", "中スペック用/ノーマル",
                                         "低スペック用/ガクガク"};
  // Clamping keeps an out-of-range FrameSkipIndex inside the three labels.
  const int32_t skip = std::clamp(g.FrameSkipIndex, 0, 2);
  const std::string hint =
      g.BasicData.settingBytes[kByteF5Key] >= 1 ? LookupMessageUtf8("(F5で変更)") : "";
  return FormatMessage("[描画FPS%d/内部FPS%d] [%s%s]　 F8:情報変更", g.StatusLine.drawnFps,
                       internal, LookupMessageUtf8(kLabels[skip]), hint.c_str());
}

std::string TestPlayReport(Game_Globals& g, int32_t internal) {
  Game_StatusLine& s = g.StatusLine;
  const Game_Screen& screen = g.GameScreen;
  // The worst of the first five timings, in microseconds as PassTimeText reads them; entry 5 is
  // the draw time used below.
  const std::string passText = PassTimeText(LargestOfFive(screen.frameTimings.data()));
  // A ring of five command counts: the index runs 0..4 and wraps, so the load shown is the largest
  // of the last five reports.
  s.commandLoads[static_cast<size_t>(s.commandLoadIndex)] = screen.commandsThisFrame;
  s.commandLoadIndex = (s.commandLoadIndex + 1) % 5;
  const int32_t load = LargestOfFive(s.commandLoads.data());
  static const char* const kSkip[3] = {"NoSkip", "Skipx2", "Skipx3"};
  int mx = 0;
  int my = 0;
  // The platform's position is in screen pixels: the report shows game pixels.
  Inp_GetMousePos(mx, my);
  const int scale = std::max(1, g.ScreenScale);
  const int64_t drawTime = screen.frameTimings[5];
  // Microseconds and command counts are shown with one decimal, e.g. drawTime 16700 gives "16.7ms"
  // and load 12345 gives "12.3k".
  return FormatMessage(
      "FPS[描画%d=%lld.%lldms<%s>/内部%d]ﾏｳｽX%d Y%d/ｽﾌﾟﾗｲﾄ%d枚 [(%d.%dk)Ev処理]=%s", s.drawnFps,
      static_cast<long long>(drawTime / 1000), static_cast<long long>((drawTime % 1000) / 100),
      kSkip[std::clamp(g.FrameSkipIndex, 0, 2)], internal, mx / scale, my / scale,
      Gfx_GetGraphHandleCount(), load / 1000, (load % 1000) / 100, passText.c_str());
}

// Step 2: the notice after a change of the window's size rate. True when it holds the
// title this frame (the rest of the status line waits).
bool SizeNoticeHoldsTheTitle(Game_Globals& g, int64_t now) {
  Game_StatusLine& s = g.StatusLine;
  const double rate = Win_GetSizeRate();
  // Any change of the size rate, compared exactly, restarts the 3.5-second countdown.
  if (rate != s.lastSizeRate) {
    s.noticeDeadlineMs = now + kNoticeMs;
    s.lastSizeRate = rate;
  }
  const int32_t mode = g.GameScreen.statusLineMode;
  if (now < s.noticeDeadlineMs && rate != 1.0) {
    if (mode == s.lastMode) {
      const int32_t seconds = static_cast<int32_t>((s.noticeDeadlineMs - now) / 1000);
      // At 0 seconds the title goes straight back to its mode's text below.
      if (seconds != s.noticeSeconds && seconds > 0) {
        s.noticeSeconds = seconds;
        SetStatusTitle(FormatMessage(
            "画面が停止した場合は「F4:"
            "元サイズ」か「F11：全画面化」を押してプレイを続けてください。[消去まで %d 秒]",
            seconds));
      }
      if (seconds > 0) return true;
      // -1 makes the mode's own title be set again once the notice is over.
      s.lastMode = -1;
    } else {
      s.noticeDeadlineMs = now;
      s.noticeSeconds = -1;
    }
  }
  if ((now >= s.noticeDeadlineMs || rate == 1.0) && s.noticeSeconds != 0) {
    s.noticeSeconds = 0;
    s.lastMode = -1;
  }
  return false;
}

}  // namespace

void SetStatusTitle(std::string text) {
  if (text.size() > kMaxTitleBytes) {
    size_t cut = kMaxTitleBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
  Game_StatusLine& s = G().StatusLine;
  // Skipping unchanged text keeps the per-frame calls from touching the window.
  if (text == s.title) return;
  s.title = text;
  Win_SetTitle(s.title);
}

std::string GameTitleLine() {
  const std::string soft = SoftMark();
  return FormatMessage("%s%s 　%s　 F4:画面変更 / F8:情報変更", GameString(kStringTitle).c_str(),
                       GameString(kStringTitlePlus).c_str(), soft.c_str());
}

void ShowStartupTitle(int step) {
  if (step < 0) {
    std::string text =
        LookupMessageUtf8("<TITLE><TITLE_PLUS>　 <SOFT>　 F4:画面変更 / F8:情報変更");
    text = ReplaceAll(text, "<TITLE>", GameString(kStringTitle));
    text = ReplaceAll(text, "<TITLE_PLUS>", GameString(kStringTitlePlus));
    SetStatusTitle(ReplaceAll(text, "<SOFT>", ""));
    return;
  }
  // Step 2 gives the gauge "■ ■ □ □ "; steps above 4 show four full boxes.
  const int full = std::clamp(step, 0, 4);
  std::string gauge;
  for (int i = 0; i < 4; ++i) gauge += LookupMessageUtf8(i < full ? "■ " : "□ ");
  std::string text = std::string(LookupMessageUtf8("起動中です、初期化処理を行っています")) +
                     " <GUAGE>" + "  <SOFT>";
  text = ReplaceAll(text, "<GUAGE>", gauge);
  SetStatusTitle(ReplaceAll(text, "<SOFT>", SoftMark()));
  Sys_ProcessMessages();
}

std::string PassTimeText(int64_t micros) {
  char number[64];
  std::snprintf(number, sizeof number, "%lld.%lld", static_cast<long long>(micros / 1000),
                static_cast<long long>((micros % 1000) / 100));
  std::string text = std::string(number) + "ms";
  int signs = 0;
  // Only whole milliseconds count: 30000 µs gives "30.0ms", then ten "|" and "■" at 12, 15, 18, 21
  // and 24.
  for (int64_t u = 0; u < micros / 1000 && signs < kMaxBarSigns; ++u) {
    const char* sign = nullptr;
    if (u < 10) {
      sign = "|";
    } else if (u <= 25) {
      if (u % 3 == 0) sign = LookupMessageUtf8("■");
    } else if (u % 5 == 0) {
      sign = LookupMessageUtf8("★");
    }
    if (sign == nullptr) continue;
    text += sign;
    ++signs;
  }
  return text;
}

std::string ReplayClockText(int32_t passes) {
  char text[48];
  // At 60 passes a second an hour is 216000 passes and a minute 3600, so 220000 passes reads
  // "01:01:06".
  std::snprintf(text, sizeof text, "%.2i:%.2i:%.2i", passes / 216000, (passes % 216000) / 3600,
                (passes % 3600) / 60);
  return text;
}

void DrawStatusLine() {
  Game_Globals& g = G();
  Game_StatusLine& s = g.StatusLine;
  Game_Screen& screen = g.GameScreen;
  const int64_t now = Time_GetMs();
  ++s.framesThisSecond;
  if (SizeNoticeHoldsTheTitle(g, now)) return;
  if (!s.secondStarted) {
    s.secondStarted = true;
    s.secondStartMs = now;
  }
  // drawnFps is the count over a span of at least 1000 ms, taken when the span closes.
  if (now - s.secondStartMs >= 1000) {
    s.drawnFps = s.framesThisSecond;
    s.framesThisSecond = 0;
    s.secondStartMs = now;
  }
  if (g.ReplayPlayback) {
    ShellText().DrawText(530, 460, ReplayClockText(g.GameReplay.passesPlayed),
                         Gfx_MakeColor(235, 235, 255));
  }

  const int32_t mode = screen.statusLineMode;
  // Mode 0 sets the title only on entry; -10 forces it and is stored back as 0.
  if ((mode == 0 && s.lastMode != 0) || mode == -10) {
    SetStatusTitle(GameTitleLine());
    screen.statusLineMode = 0;
  } else if (mode == 1 || mode == -11) {
    CountFrameRate(false);
    const int32_t internal = screen.measuredFps;
    if (!g.TestPlayMode) {
      const int32_t skip = g.FrameSkipIndex;
      // Outside test play the title is rebuilt only when a shown value changes.
      if (mode != s.lastMode || s.drawnFps != s.lastDrawnFps || internal != s.lastInternalFps ||
          skip != s.lastSkipIndex) {
        SetStatusTitle(FrameRateTitle(g, internal));
        s.lastDrawnFps = s.drawnFps;
        s.lastInternalFps = internal;
        s.lastSkipIndex = skip;
      }
    } else {
      screen.statusLineMode = 1;
      if (s.framesThisSecond % kReportEvery == 0) SetStatusTitle(TestPlayReport(g, internal));
    }
  }
  if (g.TestPlayMode && g.GameInput.f8Held) DrawDebugOverlay();
  g.GameSystem.frameRateValue = s.drawnFps;
  // Stored after any normalization, so the next frame compares against the mode actually shown.
  s.lastMode = screen.statusLineMode;
}
