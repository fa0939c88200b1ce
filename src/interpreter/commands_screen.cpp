// The screen tone and flash (151) and the transition commands: choose (160), freeze the
// screen (161) and start (162).
#include <algorithm>
#include <cstdint>

#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/interpreter.h"
#include "presentation/screen_transition.h"

namespace {

constexpr int32_t kFlashBit = 1 << 24;
// A fade longer than this would wrap its 16-bit counter negative and never run.
constexpr int32_t kMaxToneFrames = INT16_MAX - 1;
constexpr int32_t kTransitionFramesMask = 0xFFFF;
constexpr int32_t kTransitionWaitBit = 1 << 16;
// The rule graphic already chosen, loaded again; the stored settings stay as they were.
constexpr int32_t kReloadRule = -2;

int16_t Saturate16(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// A percent (100 = unchanged) as a channel value: 0 -> -255, 200 -> 255, truncated toward 0.
int16_t ToneChannel(int32_t percent) {
  return Saturate16((int64_t{percent} - 100) * 255 / 100);
}

}  // namespace

bool Game_Interpreter::CmdScreenColorTone() {
  const Game_EventCommand& command = *currentCommand();
  Game_System& s = G().GameSystem;
  const int32_t word = CommandArg(command, 1);
  const int32_t frames = std::min(ReadNumber(CommandArg(command, 2)), kMaxToneFrames);
  int32_t percent[3] = {word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF};
  if (command.args.size() >= 4) {
    for (size_t i = 0; i < 3; ++i) percent[i] = ReadNumber(CommandArg(command, 3 + i));
  }
  // frames + 1 counts the frame that shows the start; -1 frames gives a total of 0, which
  // the update divides by as 1.
  const int16_t counter = Saturate16(int64_t{frames} + 1);
  if ((word & kFlashBit) != 0) {
    s.flashR = Saturate16(int64_t{ToneChannel(percent[0])} + 255);
    s.flashG = Saturate16(int64_t{ToneChannel(percent[1])} + 255);
    s.flashB = Saturate16(int64_t{ToneChannel(percent[2])} + 255);
    s.flashRemaining = s.flashTotal = counter;
  } else {
    s.toneStartR = s.toneR;
    s.toneStartG = s.toneG;
    s.toneStartB = s.toneB;
    s.toneTargetR = ToneChannel(percent[0]);
    s.toneTargetG = ToneChannel(percent[1]);
    s.toneTargetB = ToneChannel(percent[2]);
    s.toneRemaining = s.toneTotal = counter;
  }
  return true;
}

bool Game_Interpreter::CmdSetTransition() {
  const Game_EventCommand& command = *currentCommand();
  Game_Globals& g = G();
  const int32_t number = CommandArg(command, 1);
  const int32_t packed = CommandArg(command, 2);
  const int32_t frames = command.args.size() >= 4 ? ReadNumber(CommandArg(command, 3))
                                                  : packed & kTransitionFramesMask;
  const bool wait = (packed & kTransitionWaitBit) != 0;
  // -2 applies no new timing, so a save must not record one either.
  if (number != kReloadRule) {
    g.GameSystem.transitionIndex = number;
    g.GameSystem.transitionFrames = frames;
    g.GameSystem.transitionFlag = wait ? 1 : 0;
  }
  g.GameScreen.SetTransitionGraphic(number, frames, wait);
  return true;
}

bool Game_Interpreter::CmdPrepareTransition() {
  const Game_Screen& screen = G().GameScreen;
  if (screen.messageShowing || screen.transitionActive) return false;
  CaptureTransitionScreen();
  return true;
}

bool Game_Interpreter::CmdExecuteTransition() {
  return StartScreenTransition();
}
