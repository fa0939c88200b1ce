// Event commands that need no family of their own: comments and markers, the end of a run,
// the window close requests, the debug log, the retired speech command, the return to the
// title, the screen freeze, waits and the animation switch.
#include "interpreter/command_args.h"
#include "interpreter/interpreter.h"
#include "interpreter/event_location.h"
#include "interpreter/message_format.h"
#include "platform/gfx_surface.h"
#include "shell/globals.h"

// The system variable that tells the title why the game was reset (2: an event command).
static constexpr int32_t kResetReasonVariable = 120;

bool Game_Interpreter::CmdNothing() {
  return true;
}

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
  if (g.DebugWindowOpen) {
    g.DebugLogText.clear();
    g.DebugLogChanged = 1;
  }
  return true;
}

bool Game_Interpreter::CmdSynthSpeech() {
  ReportError(LookupMessageUtf8("【合成音声】＜エラー＞ ORLE RPGエディターVer2.00より、"
                                "合成音声機能は使用できなくなりました。"),
              LookupMessageUtf8("この処理は実行されません。"), FormatEventLocation());
  return true;
}

bool Game_Interpreter::CmdReturnToTitle() {
  Game_Globals& g = G();
  g.GameScreen.runState = 0;
  g.GameVariables.SetSystemVariable(kResetReasonVariable, 2);
  EndRun();
  return true;
}

bool Game_Interpreter::CmdFreezeScreen() {
  Game_Globals& g = G();
  g.GameSystem.mapShown = 0;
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
