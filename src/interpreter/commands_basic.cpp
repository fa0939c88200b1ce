// Event commands that need no family of their own: comments and markers, the end of a run,
// the window close requests, the debug log, the retired speech command, the return to the
// title, the screen freeze, waits and the animation switch.
#include "data/data_report.h"
#include "data/text_convert.h"
#include "data/text_utils.h"
#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/event_location.h"
#include "interpreter/interpreter.h"
#include "interpreter/interpreter_hooks.h"
#include "interpreter/message_format.h"
#include "platform/gfx_surface.h"
#include "platform/msgbox.h"

// The system variable that tells the title why the game was reset (2: an event command).
static constexpr int32_t kResetReasonVariable = 120;

// Shared by Comment, Label and the 1000 to 1002 rows. Continue rows with this handler are planned
// as kStepPass and passed without a call. The Yield row 1002 still calls it, so the pass ends
// there.
bool Game_Interpreter::CmdNothing() {
  return true;
}

// Also the handler of ExitEvent (172), and both rows yield after the run is ended.
bool Game_Interpreter::CmdEndOfCommands() {
  EndRun();
  return true;
}

bool Game_Interpreter::CmdForceCloseChoices() {
  G().GameScreen.closeChoicesRequest = true;
  return true;
}

bool Game_Interpreter::CmdForceCloseMessage() {
  G().GameScreen.closeMessageRequest = true;
  return true;
}

bool Game_Interpreter::CmdClearDebugText() {
  Game_Globals& g = G();
  // With the debug window closed, the log is left as it is and is not marked changed.
  if (g.DebugWindowOpen) {
    g.DebugLogText.clear();
    g.DebugLogChanged = 1;
  }
  return true;
}

namespace {

// Appends a line (UTF-8) of the watches to the debug log, in the game's code page.
void LogWatchLine(const std::string& line) {
  Game_Globals& g = G();
  // Text is added only while the debug window is open, but the log is marked changed either way.
  if (g.DebugWindowOpen) g.DebugLogText += Utf8ToCodePage(line, GameCodePageName()) + "\r\n";
  g.DebugLogChanged = 1;
}

// The rest of a watch directive: its mode ("ON=" on, "OFF=" or nothing off) and the rest.
bool TakeWatchMode(std::string& rest) {
  // rfind at position 0 is a prefix test. "ON=12" leaves "12" and gives true, "OFF=12" leaves "12"
  // and gives false, and any other text is kept whole and gives false.
  if (rest.rfind("ON=", 0) == 0) {
    rest.erase(0, 3);
    return true;
  }
  if (rest.rfind("OFF=", 0) == 0) rest.erase(0, 4);
  return false;
}

}  // namespace

bool Game_Interpreter::CmdDebugText() {
  Game_Globals& g = G();
  // The first string argument is tested against three prefixes in turn; text with none of them
  // goes to the debug log.
  const std::string& text = CommandString(*currentCommand(), 0);
  static constexpr std::string_view kMessageBox = "MessageBox:";
  static constexpr std::string_view kPictureWatch = "PictureWatch:";
  static constexpr std::string_view kValueWatch = "ValWatch:";

  if (text.rfind(kMessageBox, 0) == 0) {
    MsgBox_Show("Message", ExpandCommandText(*this, text.substr(kMessageBox.size())));
    return true;
  }
  if (text.rfind(kPictureWatch, 0) == 0) {
    std::string rest = text.substr(kPictureWatch.size());
    const bool on = TakeWatchMode(rest);
    const int32_t n = ParseLeadingInt(ExpandCommandText(*this, rest));
    if (on) {
      g.PictureWatchSet.insert(n);
      LogWatchLine(FormatMessage("# 開始 ﾋﾟｸﾁｬ番号監視 %d", n));
    } else {
      g.PictureWatchSet.erase(n);
      LogWatchLine(FormatMessage("# 終了 ﾋﾟｸﾁｬ番号監視 %d", n));
    }
    return true;
  }
  if (text.rfind(kValueWatch, 0) == 0) {
    std::string rest = text.substr(kValueWatch.size());
    const bool on = TakeWatchMode(rest);
    const int32_t n = ParseLeadingInt(ExpandCommandText(*this, rest));
    int64_t id = n;
    // Self-variable IDs are turned into absolute ones: with commonEventId 3, 1600005 becomes
    // 15000000 + 300 + 5 = 15000305.
    if (n >= 1600000 && n <= 1699999) {
      id = 15000000 + int64_t{commonEventId} * 100 + n % 100;
    } else if (n >= 1100000 && n <= 1199999) {
      // A map-event self variable needs a calling map event. Without one, an error is reported and
      // the watch sets stay as they were.
      if (eventId == -1) {
        ReportError(FormatMessage("マップEvのセルフ変数に格納しようとしましたが、"
                                  "呼出元マップEvがありませんでした => %d",
                                  n),
                    FormatEventLocation(), "");
        return true;
      }
      // With eventId 7, 1100002 becomes 1000000 + 70 + 2 = 1000072.
      id = 1000000 + int64_t{eventId} * 10 + n % 10;
    } else if (n >= 9190000 && n <= 9199999) {
      id = 9100000 + int64_t{eventId} * 10 + n % 10;
    }
    // The ID is worked out in 64 bits and saturated back, so a large event ID cannot wrap into
    // another variable's number.
    const int32_t watched = SaturateToInt32(id);
    if (on) {
      g.ValueWatchSet.insert(watched);
      LogWatchLine(FormatMessage("# 開始 変数監視=> %d", watched));
    } else {
      g.ValueWatchSet.erase(watched);
      LogWatchLine(FormatMessage("# 停止 変数監視=> %d", watched));
    }
    return true;
  }
  // Plain text is dropped while the debug window is closed, and the log is not marked changed.
  if (!g.DebugWindowOpen) return true;
  // Line feeds become CR LF before the text codes are stripped. The error-location line of the
  // current event follows the text.
  const std::string expanded = ReplaceAll(ExpandCommandText(*this, text), "\n", "\r\n");
  const char* codePage = GameCodePageName();
  g.DebugLogText += Utf8ToCodePage(StripTextCodes(expanded), codePage);
  g.DebugLogText +=
      Utf8ToCodePage(FormatErrorLocation(g.CurrentEventId, g.CurrentCommonEventId, g.CurrentLine),
                     codePage) +
      "\r\n";
  g.DebugLogChanged = 1;
  return true;
}

bool Game_Interpreter::CmdSynthSpeech() {
  // Runs nothing beyond reporting the error, and the command always counts as done.
  ReportError(LookupMessageUtf8("【合成音声】＜エラー＞ ORLE RPGエディターVer2.00より、"
                                "合成音声機能は使用できなくなりました。"),
              LookupMessageUtf8("この処理は実行されません。"), FormatEventLocation());
  return true;
}

bool Game_Interpreter::CmdReturnToTitle() {
  Game_Globals& g = G();
  // The reset reason is stored before the run ends.
  g.GameScreen.runState = 0;
  g.GameVariables.SetSystemVariable(kResetReasonVariable, 2);
  EndRun();
  return true;
}

bool Game_Interpreter::CmdFreezeScreen() {
  Game_Globals& g = G();
  g.GameSystem.mapShown = 0;
  // The screen is copied only when work screen 2 has a handle above zero; the map is hidden either
  // way.
  if (g.GameScreen.workScreen2 > 0) {
    Gfx_CopyScreenToGraph(0, 0, g.ScreenWidth, g.ScreenHeight, g.GameScreen.workScreen2);
  }
  return true;
}

bool Game_Interpreter::CmdUnfreezeScreen() {
  G().GameSystem.mapShown = 1;
  return true;
}

bool Game_Interpreter::CmdWait() {
  const int32_t frames = ReadNumber(CommandArg(*currentCommand(), 1));
  // Negative frame counts clamp to 0.
  waitFrames = frames < 0 ? 0 : frames;
  return true;
}

bool Game_Interpreter::CmdWaitForMovement() {
  waitAllMoves = true;
  return true;
}

bool Game_Interpreter::CmdAnimateDuringEventOn() {
  G().GameSystem.eventsMoveWhileBusy = 1;
  return true;
}

bool Game_Interpreter::CmdAnimateDuringEventOff() {
  G().GameSystem.eventsMoveWhileBusy = 0;
  return true;
}
