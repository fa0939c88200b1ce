#include "shell/error_box.h"

#include <cstdio>
#include <utility>

#include "catalogue/catalogue.h"
#include "data/data_report.h"
#include "data/file_utils.h"
#include "data/text_convert.h"
#include "game_globals.h"
#include "platform/gfx.h"
#include "platform/log.h"
#include "platform/msgbox.h"
#include "platform/sys.h"
#include "platform/timer.h"
#include "platform/win.h"
#include "presentation/shell_text.h"
#include "shell/hot_keys.h"
#include "shell/shell_links.h"

namespace {

constexpr int kCommandLimit = 5000000;  // the frame's command budget, spent at once
constexpr int kHoldChecks = 10;         // a held confirm closes the box after this many

// Processes window messages twice; false when they report the end.
bool PumpTwice() {
  bool alive = Sys_ProcessMessages() == 0;
  alive = Sys_ProcessMessages() == 0 && alive;
  return alive;
}

// A line drawn on one row, or on two rows ten pixels apart when it is as wide as the screen.
void DrawLine(const std::string& line, int y, bool mayBreak, uint32_t colour) {
  Game_ShellText& text = ShellText();
  if (mayBreak && text.TextWidth(line) >= G().ScreenWidth) {
    const size_t cut = SplitPointOfLongLine(line);
    text.DrawText(10, y, std::string_view(line).substr(0, cut), colour);
    text.DrawText(10, y + 10, std::string_view(line).substr(cut), colour);
  } else {
    text.DrawText(10, y, line, colour);
  }
}

void DrawBox(const std::string& line1, const std::string& line2, const std::string& line3) {
  const Game_Globals& g = G();
  ShellText().SetDefaultFont(LookupMessageUtf8("Meiryo"), 11, 2, 5);
  const int scale = g.ScreenScale > 0 ? g.ScreenScale : 1;
  const int width = g.ScreenWidth / scale * scale;
  Gfx_SetBlendMode(1, 240);
  Gfx_DrawBox(0, 192, width, 288, Gfx_MakeColor(0, 50, 0), 1);
  Gfx_SetBlendMode(0, 0);
  Gfx_SetBright(255, 255, 255);
  const uint32_t white = Gfx_MakeColor(255, 255, 255);
  DrawLine(line1, 200, true, white);
  DrawLine(line2, 234, true, white);
  DrawLine(line3, 260, false, white);
  Gfx_Flip();
}

// The third line ends with the place of the event command being run, when there is one: a
// notice of the test-play tools comes from no event, and before any event has run there is
// no place either (the globals would name line 0 of nothing).
void LogForDebugWindow(const std::string& line1, const std::string& line2, const std::string& line3,
                       bool fromEvent) {
  Game_Globals& g = G();
  const char* codePage = GameCodePageName();
  g.DebugLogText += Utf8ToCodePage(line1, codePage) + "\r\n";
  g.DebugLogText += Utf8ToCodePage(line2, codePage) + "\r\n";
  g.DebugLogText += Utf8ToCodePage(line3, codePage);
  g.GameScreen.lastErrorText = line1 + "\n" + line2 + "\n" + line3;
  if (fromEvent && (g.CurrentEventId != -1 || g.CurrentCommonEventId != -1)) {
    g.DebugLogText += Utf8ToCodePage(
        FormatErrorLocation(g.CurrentEventId, g.CurrentCommonEventId, g.CurrentLine), codePage);
  }
  g.DebugLogText += "\r\n";
  g.DebugLogChanged = 1;
  ShellLinks().RefreshDebugWindow();
}

// Waits for confirm or the left mouse button; false when the window closes meanwhile.
bool WaitForConfirm() {
  Game_Input& input = G().GameInput;
  // The box reads confirm and the left button as the devices give them: a game that turned
  // them off (event command 126) must still be able to close it.
  struct Switches {
    Game_Input& input;
    Game_Input saved;
    explicit Switches(Game_Input& in) : input(in), saved(in) {
      in.confirmEnabled = in.mouseEnabled = in.padEnabled = true;
      in.keyEnabled.fill(true);
      in.forcedConfirm = in.forcedMouseLeft = false;
      in.forcedKeys.fill(false);
    }
    ~Switches() {
      input.confirmEnabled = saved.confirmEnabled;
      input.mouseEnabled = saved.mouseEnabled;
      input.padEnabled = saved.padEnabled;
      input.keyEnabled = saved.keyEnabled;
    }
  } switches(input);
  // Begun with the box's switches; ended before the game's come back: the key that closes
  // the box is held from before for the game.
  const Game_ModalInputWait wait(input);
  int held = 0;
  for (;;) {
    input.UpdateModal();
    if (input.f11Held || input.f12Held) {
      HandleHotKeys(true);
      return true;
    }
    if (input.confirmPressed || input.mouseLeftPressed) return true;
    if (input.confirmHeld || input.mouseLeftHeld) {
      if (++held > kHoldChecks) return true;
    } else {
      held = 0;
    }
    Time_Wait(16);
    if (!PumpTwice()) return false;
  }
}

void EndTheGame() {
  Game_Screen& screen = G().GameScreen;
  screen.commandsThisFrame = kCommandLimit;
  screen.runState = -1;
}

}  // namespace

size_t SplitPointOfLongLine(std::string_view bytes) {
  size_t cut = bytes.size() / 2;
  while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

bool ErrorBoxCanShow() {
  const Game_Globals& g = G();
  return !g.GameScreen.resetPending && g.GameScreen.runState > 0 && ShellLinks().PlatformUp();
}

namespace {

void ShowBox(bool flushSaves, std::string line1, std::string line2, std::string line3,
             bool fromEvent) {
  Game_Globals& g = G();
  Game_ShellLinks& links = ShellLinks();
  if (g.GameScreen.resetPending) return;
  if (!ErrorBoxCanShow()) {
    // Nothing to draw over and nobody to confirm yet: keep the report where it is seen.
    Log_Error(line1 + "\n" + line2 + "\n" + line3 + "\n");
    return;
  }
  // The box is drawn unmasked.
  g.MaskScreen.SwitchMasking(0);
  if (flushSaves) links.FlushPendingSaves();
  TrimProgramFolder(g.ProgramFolder, line1, line2, line3);
  for (const std::string* line : {&line1, &line2, &line3}) AppendErrorLog(*line);
  AppendErrorLog("--------------------");
  if (Win_IsEnding() || g.GameScreen.runState == -1) return EndTheGame();

  DrawBox(line1, line2, line3);
  LogForDebugWindow(line1, line2, line3, fromEvent);
  if (!PumpTwice() || !WaitForConfirm()) return EndTheGame();
  ShellText().SetDefaultFontSize(g.GameSystem.messageFontSize);
}

}  // namespace

void ShowErrorBox(bool flushSaves, std::string line1, std::string line2, std::string line3) {
  ShowBox(flushSaves, std::move(line1), std::move(line2), std::move(line3), true);
}

void ShowReport(const Game_DataReport& report) {
  const auto line = [&](size_t i) { return i < report.lines.size() ? report.lines[i] : ""; };
  if (report.kind == Game_DataReport::Kind::MessageBox) {
    std::string text;
    for (const std::string& l : report.lines) text += (text.empty() ? "" : "\r\n") + l;
    MsgBox_Show(report.caption, text,
                report.okCancel ? MsgBox_Buttons::OkCancel : MsgBox_Buttons::Ok);
  } else if (report.endsProgram && !ErrorBoxCanShow()) {
    // The program ends right after this, and the error box stays quiet now (before the
    // game runs, or during a reset): the player would see the window vanish unexplained.
    std::string text;
    for (const std::string& l : report.lines) {
      if (!l.empty()) text += (text.empty() ? "" : "\r\n") + l;
    }
    std::fprintf(stderr, "Error!: %s\n", text.c_str());
    MsgBox_Show("Error!", text);
  } else {
    ShowErrorBox(report.flushSaves, line(0), line(1), line(2));
  }
}

void ShowQueuedNotice() {
  Game_Globals& g = G();
  if (!g.TestPlayNotices.empty() && ErrorBoxCanShow()) {
    const std::string notice = g.TestPlayNotices.front();
    g.TestPlayNotices.erase(g.TestPlayNotices.begin());
    ShowBox(true, notice, "", "", false);
  }
}
