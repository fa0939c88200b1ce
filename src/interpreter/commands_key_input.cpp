// The key-input commands: 123 reads one input (game keys and directions, a keyboard key, a
// pad button, the mouse, the sticks and triggers, the hat switch, a touch point) at once or
// by waiting for one; 125 injects an input for the next input update; 126 switches keys and
// devices on and off.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/interpreter.h"
#include "interpreter/key_codes.h"
#include "platform/inp.h"

namespace {

// Reads, injects and gates input for the event interpreter. CmdKeyInput decodes the option word in
// argument 2 (bits 0-3 the kind, bits 8-11 the device, 0x80 to wait), then either polls at once or
// sets waitKey. While waitKey is set, PollKeyInput reads the command at pc - 1 and returns without
// writing until the device yields a nonzero value; the result goes to the variable named by
// argument 1. CmdAutoKeyInput and CmdKeyInputControl only set fields of the shared Game_Input and
// write no variable.
constexpr int32_t kAcceptConfirm = 0x10, kAcceptCancel = 0x20, kAcceptSub = 0x40;
constexpr int32_t kWaitForInput = 0x80;
constexpr int32_t kHasExtraValue = 0x1000;

enum Device : int32_t {
  kGameKeys = 0,
  kKeyboard = 1,
  kPadButtons = 2,
  kMouse = 3,
  kSticks = 4,
  kHatSwitch = 5,
  kTouch = 6
};

// GameKeys reads system variables 59 and 60 here; a value of 1 turns on repeat mode for confirm
// and cancel.
int32_t SystemVariable(int32_t n) {
  return G().GameVariables.GetSystemVariable(n);
}

// The angle of a stick in tenths of a degree: right 0, down 900, left 1800, up 2700.
int32_t StickAngle(int32_t x, int32_t y) {
  // A centred stick gives 0, the same angle as straight right.
  if (x == 0 && y == 0) return 0;
  const double dx = static_cast<double>(x);
  const double dy = static_cast<double>(y);
  // atan2(dx, -dy) measures from straight up, and the 2700 offset turns that into right-based
  // tenths. For example, (1, 0) gives t = 900 and 0; (0, 1) gives t = 1800 and 900; (-1, 0) gives
  // t = -900 and 1800. The outer + 3600 keeps negative sums in 0..3599.
  const auto t = static_cast<int32_t>(std::atan2(dx, -dy) * 1800.0 / std::numbers::pi);
  return ((2700 + t) % 3600 + 3600) % 3600;
}

int32_t StickLength(int32_t x, int32_t y) {
  const double dx = static_cast<double>(x);
  const double dy = static_cast<double>(y);
  // The length is truncated toward zero: (3, 4) gives 5 and (1, 1) gives 1.
  return static_cast<int32_t>(std::sqrt(dx * dx + dy * dy));
}

int32_t SticksAndTriggers(const Game_Input& in, int32_t kind) {
  switch (kind) {
    case 1:
      return in.stickY;
    case 2:
      return in.stickX;
    case 3:
      return StickAngle(in.stickX, in.stickY);
    case 4:
      return StickLength(in.stickX, in.stickY);
    case 5:
      return in.stickRy;
    case 6:
      return in.stickRx;
    case 7:
      return StickAngle(in.stickRx, in.stickRy);
    case 8:
      return StickLength(in.stickRx, in.stickRy);
    case 9:
      // A trigger in 0..255 scales to 0..1000 by integer division, so 128 gives 501.
      return in.leftTrigger * 1000 / 255;
    case 10:
      return in.rightTrigger * 1000 / 255;
    case 11:
      return in.stickZ;
    default:
      return 0;
  }
}

int32_t HatSwitch(const Game_Input& in, int32_t kind) {
  const int32_t pov = in.povRaw;
  // -1 is the centred hat and yields 0 for every kind. Each range includes its bounds, so a
  // diagonal such as 4500 counts as both up and right.
  if (pov == -1) return 0;
  const bool up = pov <= 4500 || pov >= 31500;
  const bool down = pov >= 13500 && pov <= 22500;
  const bool left = pov >= 22500 && pov <= 31500;
  const bool right = pov >= 4500 && pov <= 13500;
  switch (kind) {
    case 1:
      // Only exact quarter positions of povFourWay map to a direction; any other value gives 0.
      switch (in.povFourWay) {
        case 0:
          return 8;
        case 9000:
          return 6;
        case 18000:
          return 2;
        case 27000:
          return 4;
        default:
          return 0;
      }
    case 2: {
      static constexpr int32_t kEightWay[8] = {8, 9, 6, 3, 2, 1, 4, 7};
      // Only exact multiples of 4500 index the table, so 13500 gives index 3 and direction 3.
      // Values in between give 0.
      if (pov < 0 || pov > 31500 || pov % 4500 != 0) return 0;
      return kEightWay[pov / 4500];
    }
    case 3:
      return up ? 8 : 0;
    case 4:
      return down ? 2 : 0;
    case 5:
      return left ? 4 : 0;
    case 6:
      return right ? 6 : 0;
    case 7:
      // On a diagonal, down wins over up here, and left wins over right in kind 8.
      return down ? 2 : up ? 8 : 0;
    case 8:
      return left ? 4 : right ? 6 : 0;
    default:
      return 0;
  }
}

int32_t Mouse(const Game_Input& in, int32_t option, int32_t kind, bool wait) {
  switch (kind) {
    case 0:
      // While waiting, a button counts only on its press; otherwise holding it is enough. Left is
      // checked first, so it wins when several buttons are on.
      if (option & kAcceptConfirm && (wait ? in.mouseLeftPressed : in.mouseLeftHeld)) return 20;
      if (option & kAcceptCancel && (wait ? in.mouseRightPressed : in.mouseRightHeld)) return 21;
      if (option & kAcceptSub && (wait ? in.mouseMiddlePressed : in.mouseMiddleHeld)) return 22;
      return 0;
    case 1:
      return in.mouseX;
    case 2:
      return in.mouseY;
    case 3:
      return in.wheel;
    default:
      return 0;
  }
}

// Confirm, cancel and sub are tested before the direction kinds and return 10, 11 or 12 whatever
// the kind is.
int32_t GameKeys(const Game_Input& in, int32_t option, int32_t kind, bool wait) {
  bool repeats = true;
  if (option & kAcceptConfirm) {
    const bool repeatMode = SystemVariable(59) == 1;
    const bool on = !wait        ? in.confirmHeld
                    : repeatMode ? in.confirmPressed || in.confirmRepeat != 0
                                 : in.confirmPressed;
    // In repeat mode, a held confirm or cancel key clears repeats. This blocks every direction
    // result of the wait, even when that key does not itself return.
    if (wait && repeatMode && in.confirmHeld) repeats = false;
    if (on) return 10;
  }
  if (option & kAcceptCancel) {
    const bool repeatMode = SystemVariable(60) == 1;
    const bool on = !wait        ? in.cancelHeld
                    : repeatMode ? in.cancelPressed || in.cancelRepeat != 0
                                 : in.cancelPressed;
    if (wait && repeatMode && in.cancelHeld) repeats = false;
    if (on) return 11;
  }
  if (option & kAcceptSub && (wait ? in.subPressed : in.subHeld)) return 12;

  const auto oneWay = [&](bool held, bool pressed, int32_t direction) {
    if (!wait) return held ? direction : 0;
    // While waiting, a direction counts on its press, or while held if dir4Repeat is nonzero and
    // repeats is still set.
    return pressed || (held && in.dir4Repeat != 0 && repeats) ? direction : 0;
  };
  switch (kind) {
    case 1:
      return !wait ? in.dir4 : repeats ? in.dir4Repeat : 0;
    case 2:
      return !wait ? in.dir8 : repeats ? in.dir8Repeat : 0;
    case 3:
      return oneWay(in.upHeld, in.upPressed, 8);
    case 4:
      return oneWay(in.downHeld, in.downPressed, 2);
    case 5:
      return oneWay(in.leftHeld, in.leftPressed, 4);
    case 6:
      return oneWay(in.rightHeld, in.rightPressed, 6);
    case 7:
      return !wait ? in.dirVertical : repeats ? in.dirVerticalRepeat : 0;
    case 8:
      return !wait ? in.dirHorizontal : repeats ? in.dirHorizontalRepeat : 0;
    default:
      return 0;
  }
}

}  // namespace

bool Game_Interpreter::CmdKeyInput() {
  const Game_EventCommand& command = *currentCommand();
  const int32_t option = CommandArg(command, 2);
  // The value is reset on every command, so an extra value from an earlier key-input command
  // cannot carry over.
  keyInputOption = 0;
  if (option & kHasExtraValue && command.args.size() > 3) {
    keyInputOption = ReadNumber(CommandArg(command, 3));
  }
  if (!(option & kWaitForInput)) {
    PollKeyInput();
    return true;
  }
  waitKey = true;
  // An input already held when the wait starts is not taken.
  const Game_Input& in = G().GameInput;
  switch ((option >> 8) & 0xF) {
    case kKeyboard:
      QueryKeyboardCode(in, true, false, keyCode, -1);
      break;
    case kPadButtons: {
      int32_t code = 0;
      // The lowest set pad bit from 4 to 18 is recorded as code 301 to 315 (bit 6 gives 303), and
      // 0 is recorded if none is set.
      for (int bit = 4; bit <= 18; ++bit) {
        if (in.padBits & (uint32_t{1} << bit)) {
          code = 301 + (bit - 4);
          break;
        }
      }
      padCode = code;
      break;
    }
    default:
      break;
  }
  return true;
}

void Game_Interpreter::PollKeyInput() {
  Game_Globals& g = G();
  // waitKey stays set here, so a pending wait resumes on a later call.
  if (g.InterpreterAbort || g.TextInputResult == 1) return;
  // A waiting call reads the command before pc, and a direct call reads the one at pc. If neither
  // exists, the wait is dropped so it cannot hang.
  const Game_EventCommand* command = CommandAt(waitKey ? pc - 1 : pc);
  if (!command) {
    waitKey = false;
    return;
  }
  const int32_t option = CommandArg(*command, 2);
  const int32_t kind = option & 0xF;
  const bool wait = waitKey;
  const Game_Input& in = g.GameInput;

  int32_t v = 0;
  switch ((option >> 8) & 0xF) {
    case kGameKeys:
      v = GameKeys(in, option, kind, wait);
      break;
    case kKeyboard:
      v = QueryKeyboardCode(in, false, wait, keyCode, keyInputOption);
      break;
    case kPadButtons:
      v = QueryPadCode(in, false, wait, padCode, keyInputOption);
      break;
    case kMouse:
      v = Mouse(in, option, kind, wait);
      break;
    case kSticks:
      v = SticksAndTriggers(in, kind);
      break;
    case kHatSwitch:
      v = HatSwitch(in, kind);
      break;
    case kTouch: {
      // -1 marks a touch index that is out of range or unreadable.
      v = -1;
      const int32_t index = ReadNumber(CommandArg(*command, 3));
      int x = 0, y = 0, id = 0;
      const int32_t scale = std::max(g.ScreenScale, 1);
      if (index >= 0 && Inp_GetTouchCount() > index && Inp_GetTouchPoint(index, x, y, id)) {
        // Coordinates are divided by the screen scale and clamped. With scale 2 and width 640, x =
        // 500 gives 250, inside 0..320.
        if (kind == 1) v = std::clamp(x / scale, 0, g.ScreenWidth / scale);
        if (kind == 2) v = std::clamp(y / scale, 0, g.ScreenHeight / scale);
        // std::abs(INT32_MIN) would overflow, so that id maps to INT32_MAX.
        if (kind == 3) v = id == INT32_MIN ? INT32_MAX : std::abs(id);
      }
      break;
    }
    default:
      break;
  }
  // A zero result keeps a wait going, while a direct poll writes 0 as well.
  if (wait && v == 0) return;
  WriteNumber(CommandArg(*command, 1), v);
  waitKey = false;
}

bool Game_Interpreter::CmdAutoKeyInput() {
  const Game_EventCommand& command = *currentCommand();
  Game_Input& in = G().GameInput;
  const int32_t option = CommandArg(command, 1);
  const auto value = [&](size_t index) { return ReadNumber(CommandArg(command, index)); };
  // The top four bits choose the group: game keys, one keyboard key, or mouse.
  switch ((static_cast<uint32_t>(option) >> 28) & 0xF) {
    case 0:
      if (option & 0x1) in.forcedConfirm = true;
      if (option & 0x2) in.forcedCancel = true;
      if (option & 0x4) in.forcedSub = true;
      if (option & 0x10) in.forcedDown = true;
      if (option & 0x20) in.forcedLeft = true;
      if (option & 0x40) in.forcedRight = true;
      if (option & 0x80) in.forcedUp = true;
      break;
    case 1: {
      // The key number minus 100 is clamped to the table, so 165 sets index 65, and anything below
      // 100 lands on index 0.
      const int64_t key = std::clamp<int64_t>(int64_t{value(2)} - 100, 0, 255);
      in.forcedKeys[static_cast<size_t>(key)] = true;
      break;
    }
    case 2:
      if (option & 0x1) in.forcedMouseLeft = true;
      if (option & 0x2) in.forcedMouseRight = true;
      if (option & 0x4) in.forcedMouseMiddle = true;
      // Bits 0x8 and 0x10 both read argument 2, so when both are set the wheel gets the same value
      // as the mouse X.
      if (option & 0x8) {
        in.forcedMouseX = value(2);
        in.forcedMouseY = value(3);
      }
      if (option & 0x10) {
        in.forcedWheelOn = true;
        in.forcedWheel = value(2);
      }
      break;
    default:
      break;
  }
  return true;
}

bool Game_Interpreter::CmdKeyInputControl() {
  const Game_EventCommand& command = *currentCommand();
  Game_Input& in = G().GameInput;
  const int32_t option = CommandArg(command, 1);
  switch ((static_cast<uint32_t>(option) >> 28) & 0xF) {
    case 0: {
      // Bits 8-9: 0 everywhere, 1 for the record (events) but not the player, 2 and 3 nowhere.
      const bool forRecord = (option & 0x200) == 0;
      const bool forPlayer = (option & 0x300) == 0;
      struct Switch {
        int32_t bit;
        bool Game_Input::*record;
        bool Game_Input::*player;
      };
      // Member pointers let one loop set the event copy and the player copy of each key. Option
      // bits with no entry here, such as 0x8, are ignored.
      static constexpr Switch kSwitches[] = {
          {0x1, &Game_Input::confirmEnabled, &Game_Input::playerConfirmEnabled},
          {0x2, &Game_Input::cancelEnabled, &Game_Input::playerCancelEnabled},
          {0x4, &Game_Input::subEnabled, &Game_Input::playerSubEnabled},
          {0x10, &Game_Input::downEnabled, &Game_Input::playerDownEnabled},
          {0x20, &Game_Input::leftEnabled, &Game_Input::playerLeftEnabled},
          {0x40, &Game_Input::rightEnabled, &Game_Input::playerRightEnabled},
          {0x80, &Game_Input::upEnabled, &Game_Input::playerUpEnabled},
      };
      for (const Switch& s : kSwitches) {
        if (!(option & s.bit)) continue;
        in.*s.record = forRecord;
        in.*s.player = forPlayer;
      }
      break;
    }
    case 1: {
      // Bit 0x100 turns the chosen inputs off, and clear turns them on. A which of 3 applies to
      // all keys, the mouse and the pad together.
      const bool on = (option & 0x100) == 0;
      const int32_t which = option & 0xF;
      if (which == 0 || which == 3) {
        const int32_t code = which == 3 ? -1 : ReadNumber(CommandArg(command, 2));
        // A code of -1 from the variable also switches every key at once.
        if (code == -1) {
          in.keyEnabled.fill(on);
        } else {
          // The same offset as in CmdAutoKeyInput applies: the code minus 100, clamped to 0..255.
          const int64_t key = std::clamp<int64_t>(int64_t{code} - 100, 0, 255);
          in.keyEnabled[static_cast<size_t>(key)] = on;
        }
      }
      if (which == 1 || which == 3) in.mouseEnabled = on;
      if (which == 2 || which == 3) in.padEnabled = on;
      break;
    }
    default:
      break;
  }
  return true;
}
