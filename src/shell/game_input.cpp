/*
 * Turns one device snapshot into this pass's input as the game reads it. Apply first checks
 * whether anything is still held from a modal wait: HoldFromModal marks it, and DropHeldFromModal
 * strips it from a copy of the reading until the raw keyboard or device reports it released.
 * ApplyReading then builds held keys, directions, mouse state and modifiers. Outside playback it
 * records the eight game bits into the replay; in playback it takes them from the replay. From
 * that point on, press edges, latches and repeats work the same whichever source the bits came
 * from. The previous struct carries last pass's states for the edges, and forced inputs are
 * cleared at the end of each update.
 */
#include "shell/game_input.h"

#include <algorithm>

#include "save/game_replay.h"

namespace {

// Indexes axisLatch, fourWayLatch, kDirValue and kTakeOver in this order.
enum Direction { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };

// F2, F3, F4, F5, F6, F7, F9, F8, F10, F11, F12: the order of the record's flags.
constexpr int kFunctionKeys[11] = {0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41,
                                   0x43, 0x42, 0x44, 0x57, 0x58};

// Both ends are inclusive.
bool Between(int value, int low, int high) {
  return value >= low && value <= high;
}

// Where a diagonal hat points as four-way, by the straight direction seen last.
int HatFourWay(int pov, int lastStraight, int current) {
  // Hat values run clockwise from 0 (up) through 9000 (right). A diagonal resolves to the
  // component that is not the last straight one. For example, 4500 after a straight 0 gives 9000,
  // so the newly added right wins; after any other straight direction it gives 0. Values that are
  // not diagonals keep `current`.
  switch (pov) {
    case 4500:
      return lastStraight == 0 ? 9000 : 0;
    case 13500:
      return lastStraight == 18000 ? 9000 : 18000;
    case 22500:
      return lastStraight == 18000 ? 27000 : 18000;
    case 31500:
      return lastStraight == 0 ? 27000 : 0;
    default:
      return current;
  }
}

// One axis's latches: the newest press wins, a released key hands over to the held one.
void UpdateAxisLatch(bool& latchA, bool& latchB, bool heldA, bool heldB, bool wentDownA,
                     bool wentDownB) {
  // The pair is handled A first, then B, so if both went down in one pass, B ends latched.
  // Example: up is held and latched, down is then pressed, so down latches. When down is released
  // while up is still held, the else branch clears down and hands the latch back to up.
  if (wentDownA) {
    latchA = true;
    latchB = false;
  } else if (!heldA) {
    latchA = false;
    if (heldB) latchB = true;
  }
  if (wentDownB) {
    latchB = true;
    latchA = false;
  } else if (!heldB) {
    latchB = false;
    if (heldA) latchA = true;
  }
}

// The same numbers dir8 uses for the straight directions: 8 up, 2 down, 4 left, 6 right.
constexpr int kDirValue[4] = {8, 2, 4, 6};
// After a direction is released, the order in which a held one takes over.
constexpr int kTakeOver[4][3] = {
    {kDown, kLeft, kRight}, {kUp, kLeft, kRight}, {kRight, kUp, kDown}, {kLeft, kUp, kDown}};

// A stick axis counts only strictly beyond ±49, so 50 gives a direction and 49 does not.
constexpr int kStickThreshold = 49;  // beyond this an axis gives its direction
// A trigger counts at 10 or more.
constexpr int kTriggerThreshold = 10;

// True when the stick is beyond the threshold on either axis or the hat points anywhere; a centred
// hat reads -1.
bool PadOffCentre(const Inp_PadDirectState& pad) {
  return pad.x < -kStickThreshold || pad.x > kStickThreshold || pad.y < -kStickThreshold ||
         pad.y > kStickThreshold || pad.pov[0] >= 0;
}

// The pad's button bits with the two trigger bits the update adds.
uint32_t PadBitsWithTriggers(const Game_InputDevice& device) {
  // Trigger bits are added only when the XInput-like state was read. Both HoldFromModal and
  // DropHeldFromModal use this function, so they see the same bits as ApplyReading does.
  uint32_t bits = device.padBits;
  if (device.padXRead) {
    if (device.padXState.leftTrigger >= kTriggerThreshold) bits |= 0x4000;
    if (device.padXState.rightTrigger >= kTriggerThreshold) bits |= 0x8000;
  }
  return bits;
}

}  // namespace

// Only adds to what is held and never clears it. A key counts if either its raw or its active
// state is down. `any` is set even when nothing was down; the next Apply recomputes it.
void Game_Input::HoldFromModal(const Game_InputDevice& device) {
  HeldFromModal& held = heldFromModal;
  for (int k = 0; k < 256; ++k) {
    if (device.rawKeys[k] != 0 || device.keys[k] != 0) held.keys[k] = true;
  }
  held.padBits |= PadBitsWithTriggers(device);
  held.padDirection = held.padDirection || PadOffCentre(device.padState);
  held.mouseButtons |= device.mouseButtons & 7;
  held.any = true;
}

// Works on a copy that Apply makes. A held key is forgotten once its raw state reads up; until
// then, its game state is zeroed.
void Game_Input::DropHeldFromModal(Game_InputDevice& device) {
  HeldFromModal& held = heldFromModal;
  bool any = false;
  for (int k = 0; k < 256; ++k) {
    if (!held.keys[k]) continue;
    // The raw state is read also while the window is inactive: only it tells a release. It
    // stays as the keyboard gives it, as a direct read of a key's state would.
    if (device.rawKeys[k] == 0) {
      held.keys[k] = false;
      continue;
    }
    device.keys[k] = 0;
    any = true;
  }
  // Keeps only the bits still down, so a button released once and pressed again acts as a new
  // press.
  held.padBits &= PadBitsWithTriggers(device);
  device.padBits &= ~held.padBits;
  // Zeroes the triggers so that ApplyReading's PadBitsWithTriggers cannot put the held trigger
  // bits back.
  if ((held.padBits & 0x4000) != 0) device.padXState.leftTrigger = 0;
  if ((held.padBits & 0x8000) != 0) device.padXState.rightTrigger = 0;
  // Centring the stick and resting the hat hides every pad direction until the stick and hat
  // return to centre.
  held.padDirection = held.padDirection && PadOffCentre(device.padState);
  if (held.padDirection) {
    device.padState.x = device.padState.y = 0;
    device.padState.pov[0] = -1;
  }
  held.mouseButtons &= device.mouseButtons;
  device.mouseButtons &= ~held.mouseButtons;
  held.any = any || held.padBits != 0 || held.padDirection || held.mouseButtons != 0;
}

// The copy leaves the caller's reading intact.
void Game_Input::Apply(const Game_InputDevice& device, Game_InputContext& context) {
  if (!heldFromModal.any) return ApplyReading(device, context);
  Game_InputDevice reading = device;
  DropHeldFromModal(reading);
  ApplyReading(reading, context);
}

// A finished playback returns before anything changes, so every field and every previous value
// stays as it was.
void Game_Input::ApplyReading(const Game_InputDevice& device, Game_InputContext& context) {
  const bool modal = context.modal;
  const bool playback = context.replayPlayback && !modal;
  if (playback && context.replayFinished) return;

  // These are rebuilt on each pass; the branches below only ever set them.
  upHeld = downHeld = leftHeld = rightHeld = false;
  ctrlHeld = shiftHeld = escHeld = false;
  const bool active = device.windowActive;
  const Game_InputSettings& settings = context.settings;

  // Pad.
  const bool padRead = active && padEnabled;
  padBits = 0;
  if (padRead) {
    padBits = PadBitsWithTriggers(device);
    padState = device.padState;
    padXState = device.padXRead ? device.padXState : Inp_PadXState{};
    // A hat that has read centred is trusted; hat directions below need povTrusted.
    if (padState.pov[0] == -1) povTrusted = true;
  } else {
    padState = Inp_PadDirectState{};
    padState.pov[1] = padState.pov[2] = padState.pov[3] = 0;
  }

  // Keyboard, sticks and hat.
  prevKeys = keys;
  keys.fill(false);
  // Raw keys are taken even while the window is inactive; game keys are taken only while it is
  // active.
  for (int k = 0; k < 256; ++k) rawKeys[k] = device.rawKeys[k] != 0;
  if (active) {
    for (int k = 0; k < 256; ++k) keys[k] = device.keys[k] != 0;
  }
  if (padRead) {
    stickX = padState.x;
    stickY = padState.y;
    stickRx = padState.rx;
    stickRy = padState.ry;
    stickZ = padState.z;
    leftTrigger = device.padXRead ? device.padXState.leftTrigger : -1;
    rightTrigger = device.padXRead ? device.padXState.rightTrigger : -1;
    povRaw = padState.pov[0];
    // Multiples of 9000 are straight directions; a remainder of 4500 is a diagonal. For example,
    // 13500 % 9000 gives 4500, a diagonal.
    if (povRaw >= 0 && povRaw % 9000 == 0) {
      povLastStraight = povRaw;
      povFourWay = povRaw;
    } else if (povRaw >= 0 && povRaw % 9000 == 4500) {
      povFourWay = HatFourWay(povRaw, povLastStraight, povFourWay);
    }
  } else {
    stickX = stickY = stickRx = stickRy = stickZ = 0;
    leftTrigger = rightTrigger = -1;
    povRaw = povLastStraight = povFourWay = -1;
  }
  // keyEnabled masks the device keys, but forced keys bypass both the mask and the window's
  // activity.
  for (int k = 0; k < 256; ++k) keys[k] = (keys[k] && keyEnabled[k]) || forcedKeys[k];
  // Kept here because forcedKeys is cleared at the end of this update.
  forcedEnterThisPass = forcedKeys[0x1C];

  dir8 = 0;
  dir4 = 0;

  // A configured code outside the keyboard range (a damaged save) is no key.
  auto configuredKey = [&](int action) {
    // A configured code is the scan code plus 100: the default 144 reads keys[44].
    int code = settings.keyCodes[action];
    return code >= kKeyboardCodeFirst && code <= kKeyboardCodeLast && keys[code - 100];
  };
  auto padButton = [&](int action) {
    // True if any bit of the configured mask is down.
    return (padBits & static_cast<uint32_t>(settings.padBits[action])) != 0;
  };

  if (!playback) {
    // Directions.
    const int hat = padState.pov[0];
    // Up spans 0–4500 and 31500–35999, and right spans 4500–13500, so a diagonal hat counts on
    // both of its axes.
    const bool hatOk = povTrusted && settings.padPovEnabled && hat >= 0;
    const bool stick = settings.padStickEnabled;
    // A forced direction ignores both its enabled flag and the window's activity.
    upHeld = forcedUp ||
             (active && upEnabled &&
              ((stick && stickY < -kStickThreshold) || keys[0xC8] || keys[0x48])) ||
             (hatOk && (Between(hat, 0, 4500) || Between(hat, 31500, 35999)));
    downHeld = forcedDown ||
               (active && downEnabled &&
                ((stick && stickY > kStickThreshold) || keys[0xD0] || keys[0x50])) ||
               (hatOk && Between(hat, 13500, 22500));
    leftHeld = forcedLeft ||
               (active && leftEnabled &&
                ((stick && stickX < -kStickThreshold) || keys[0xCB] || keys[0x4B])) ||
               (hatOk && Between(hat, 22500, 31500));
    rightHeld = forcedRight ||
                (active && rightEnabled &&
                 ((stick && stickX > kStickThreshold) || keys[0xCD] || keys[0x4D])) ||
                (hatOk && Between(hat, 4500, 13500));

    // Mouse buttons. An unread position stays the last raw one, so the clamp and the
    // scaling below never apply twice.
    const bool mouseRead = active && mouseEnabled;
    // -1000 means no forced position.
    mouseX = mouseRead ? device.mouseX : mouseRawX;
    mouseY = mouseRead ? device.mouseY : mouseRawY;
    if (forcedMouseX != -1000) mouseX = forcedMouseX;
    if (forcedMouseY != -1000) mouseY = forcedMouseY;
    const bool inside =
        Between(mouseX, 0, context.screenWidth) && Between(mouseY, 0, context.screenHeight);
    const bool forced[3] = {forcedMouseLeft, forcedMouseRight, forcedMouseMiddle};
    bool held[3];
    for (int b = 0; b < 3; ++b) {
      const bool down = (device.mouseButtons & (1 << b)) != 0;
      // A button pressed outside the screen is ignored. One pressed inside stays held while
      // dragged outside, because mouseLastButtons carries it.
      held[b] = forced[b] || (mouseRead && down && (inside || mouseLastButtons[b]));
    }
    mouseLeftHeld = held[0];
    mouseRightHeld = held[1];
    mouseMiddleHeld = held[2];
    mouseLeftPressed = held[0] && !mouseLastButtons[0];
    mouseRightPressed = held[1] && !mouseLastButtons[1];
    mouseMiddlePressed = held[2] && !mouseLastButtons[2];
    mouseLastButtons = {held[0], held[1], held[2]};

    // Wheel: turns made while the window was inactive do not count.
    if (forcedWheelOn) {
      wheel = forcedWheel;
    } else if (mouseRead) {
      // previous.active is last pass's activity and activeBefore the pass before it, so the wheel
      // counts only after the window has been active for the last two passes.
      wheel = previous.active && previous.activeBefore ? device.mouseWheel : 0;
    }

    // Cursor.
    mouseRawX = mouseX;
    mouseRawY = mouseY;
    if (!settings.mouseCursorShown) {
      // With the cursor to be hidden, it is shown while the window is inactive or once the pointer
      // is two or more pixels above the top. It is hidden again once y is 0 or more; y = -1
      // changes nothing. The caller applies cursorShownSet.
      if (!active || (mouseY <= -2 && !context.cursorShown)) {
        if (!context.cursorShown) context.cursorShownSet = 1;
      } else if (mouseY >= 0 && context.cursorShown) {
        context.cursorShownSet = 0;
      }
    }

    // Position in game pixels.
    mouseX = std::clamp(mouseX, 0, context.screenWidth);
    mouseY = std::clamp(mouseY, 0, context.screenHeight);
    if (context.screenScale > 1) {
      mouseX /= context.screenScale;
      mouseY /= context.screenScale;
    }
    mouseMoveX = mouseX - mouseLastX;
    mouseMoveY = mouseY - mouseLastY;
    mouseLastX = mouseX;
    mouseLastY = mouseY;

    // Modifier and special keys.
    ctrlHeld = active && (keys[0x1D] || keys[0x9D]);
    shiftHeld = active && (keys[0x2A] || keys[0x36]);
    screenshotKeyHeld = active && (keys[0xB7] || keys[0x46] || keys[0xC5]);
    // Reads raw keys, so keyEnabled and forced keys play no part.
    winKeyHeld = active && (rawKeys[0xDB] || rawKeys[0xDC]);
    ctrlPressed = ctrlHeld && !previous.ctrl;
    screenshotKeyPressed = screenshotKeyHeld && !previous.screenshot;
    winKeyPressed = winKeyHeld && !previous.winKey;

    // Game keys.
    confirmLive = forcedConfirm || (confirmEnabled && (padButton(0) || configuredKey(0) ||
                                                       keys[0x1C] || keys[0x39] || keys[0x9C]));
    cancelLive =
        forcedCancel || (cancelEnabled && (padButton(1) || configuredKey(1) || keys[0x52] ||
                                           keys[0xD2] || keys[0x01] || keys[0x0E]));
    subLive =
        forcedSub || (subEnabled && (padButton(2) || keys[0x2A] || keys[0x36] || configuredKey(2)));
    // Only the left trigger's bit 0x4000 counts.
    triggerLive = active && (padBits & 0x4000) != 0;
    escHeld = keys[0x01];
    escPressed = escHeld && !previous.esc;

    confirmHeld = confirmLive;
    cancelHeld = cancelLive;
    subHeld = subLive;
    triggerHeld = triggerLive;

    if (!modal && context.replay != nullptr) {
      // Bit 0 is up through bit 7 trigger; the playback branch unpacks the same layout. Nothing is
      // recorded in a modal wait, so the replay stays in step with the game.
      const uint8_t bits = static_cast<uint8_t>(upHeld | downHeld << 1 | leftHeld << 2 |
                                                rightHeld << 3 | confirmHeld << 4 |
                                                cancelHeld << 5 | subHeld << 6 | triggerHeld << 7);
      context.replay->Record(bits);
    }
    previous.ctrl = ctrlHeld;
    previous.screenshot = screenshotKeyHeld;
    previous.winKey = winKeyHeld;
    previous.esc = escHeld;
  } else {
    // The live keys still show what the player holds (the frame loop speeds up on confirm);
    // the game sees the recording.
    confirmLive = padButton(0) || configuredKey(0) || keys[0x1C] || keys[0x39];
    cancelLive = padButton(1) || configuredKey(1) || keys[0x52] || keys[0xD2] || keys[0x94] ||
                 keys[0x01] || keys[0x0E];
    subLive = padButton(2) || keys[0x2A] || keys[0x36] || configuredKey(2);
    triggerLive = false;
    const uint8_t bits = context.replay != nullptr ? context.replay->Play() : 0;
    upHeld = bits & 0x01;
    downHeld = bits & 0x02;
    leftHeld = bits & 0x04;
    rightHeld = bits & 0x08;
    confirmHeld = bits & 0x10;
    cancelHeld = bits & 0x20;
    subHeld = bits & 0x40;
    triggerHeld = bits & 0x80;
  }

  // Game-view edges.
  confirmPressed = confirmHeld && !previous.confirmHeld;
  cancelPressed = cancelHeld && !previous.cancelHeld;
  subPressed = subHeld && !previous.subHeld;
  triggerPressed = triggerHeld && !previous.triggerHeld;
  // Counts consecutive held passes: 1 on the first pass, 0 once released.
  confirmHeldPasses = confirmHeld ? confirmHeldPasses + 1 : 0;
  cancelHeldPasses = cancelHeld ? cancelHeldPasses + 1 : 0;

  const bool held[4] = {upHeld, downHeld, leftHeld, rightHeld};
  const bool wentDown[4] = {upHeld && !previous.up, downHeld && !previous.down,
                            leftHeld && !previous.left, rightHeld && !previous.right};

  // Eight-way direction from the axis latches.
  UpdateAxisLatch(axisLatch[kUp], axisLatch[kDown], upHeld, downHeld, wentDown[kUp],
                  wentDown[kDown]);
  UpdateAxisLatch(axisLatch[kLeft], axisLatch[kRight], leftHeld, rightHeld, wentDown[kLeft],
                  wentDown[kRight]);
  // Left is checked first; UpdateAxisLatch clears one side when the other latches.
  const int side = axisLatch[kLeft] ? 1 : axisLatch[kRight] ? 2 : 0;
  if (axisLatch[kUp]) {
    // For example, up and left latched give 7, and down and right give 3.
    dir8 = side == 1 ? 7 : side == 2 ? 9 : 8;
  } else if (axisLatch[kDown]) {
    dir8 = side == 1 ? 1 : side == 2 ? 3 : 2;
  } else {
    dir8 = side == 1 ? 4 : side == 2 ? 6 : 0;
  }
  dirVertical = axisLatch[kUp] ? 8 : axisLatch[kDown] ? 2 : 0;
  dirHorizontal = axisLatch[kLeft] ? 4 : axisLatch[kRight] ? 6 : 0;
  // A change of dir8, such as from 9 to 8, restarts the count and therefore the repeat delay.
  dirHoldPasses = (dir8 != 0 && dir8 == previous.dir8) ? dirHoldPasses + 1 : 0;

  // Four-way direction: the latest press, or a held one taking over.
  for (int d = 0; d < 4; ++d) {
    if (wentDown[d]) {
      fourWayLatch.fill(false);
      fourWayLatch[d] = true;
    } else if (!held[d]) {
      fourWayLatch[d] = false;
      if (std::none_of(fourWayLatch.begin(), fourWayLatch.end(), [](bool b) { return b; })) {
        for (int next : kTakeOver[d]) {
          if (held[next]) {
            fourWayLatch[next] = true;
            break;
          }
        }
      }
    }
  }
  for (int d = 0; d < 4; ++d) {
    if (fourWayLatch[d]) {
      dir4 = kDirValue[d];
      break;
    }
  }

  // Newly pressed.
  upPressed = wentDown[kUp];
  downPressed = wentDown[kDown];
  leftPressed = wentDown[kLeft];
  rightPressed = wentDown[kRight];
  dir4Pressed = 0;
  for (int d = 0; d < 4; ++d) {
    // The last of up, down, left, right to go down wins: pressing up and right together gives 6.
    if (wentDown[d]) dir4Pressed = kDirValue[d];
  }
  dir4Repeat = dir4Pressed;
  dir8Repeat = dir8 != previous.dir8 ? dir8 : 0;
  dirVerticalRepeat =
      (dirVertical == 2 && downPressed) || (dirVertical == 8 && upPressed) ? dirVertical : 0;
  dirHorizontalRepeat = (dirHorizontal == 4 && leftPressed) || (dirHorizontal == 6 && rightPressed)
                            ? dirHorizontal
                            : 0;

  // Key repeat, in frames of the game's own rate.
  const int multiplier = std::max(1, context.frameMultiplier);
  // The settings are in frames at 60 per second. With multiplier 2, a delay of 16 becomes 8 and an
  // interval of 5 becomes 2, so repeats fire on held passes 8, 10, 12 and so on. The minimum of 1
  // keeps the modulo defined.
  const int delay = std::max(1, settings.keyRepeatDelay / multiplier);
  const int interval = std::max(1, settings.keyRepeatInterval / multiplier);
  auto repeats = [&](int passes) {
    return passes == delay || (passes > delay && (passes - delay) % interval == 0);
  };
  confirmRepeat = repeats(confirmHeldPasses) ? 1 : 0;
  cancelRepeat = repeats(cancelHeldPasses) ? 1 : 0;
  // Once the repeat is due, the current directions replace the pressed-only values.
  if (repeats(dirHoldPasses)) {
    dir4Repeat = dir4;
    dir8Repeat = dir8;
    dirVerticalRepeat = dirVertical;
    dirHorizontalRepeat = dirHorizontal;
  }

  // Function keys.
  bool* const functionHeld[11] = {&f2Held, &f3Held, &f4Held,  &f5Held,  &f6Held, &f7Held,
                                  &f9Held, &f8Held, &f10Held, &f11Held, &f12Held};
  bool* const functionPressed[11] = {&f2Pressed,  &f3Pressed,  &f4Pressed, &f5Pressed,
                                     &f6Pressed,  &f7Pressed,  &f9Pressed, &f8Pressed,
                                     &f10Pressed, &f11Pressed, &f12Pressed};
  for (int i = 0; i < 11; ++i) {
    // keys already include forced keys and the keyEnabled mask.
    const bool now = active && keys[kFunctionKeys[i]];
    *functionHeld[i] = now;
    *functionPressed[i] = now && !previous.functionKeys[i];
  }
  // Index 8 is F10 in kFunctionKeys order.
  f10Released = active && previous.functionKeys[8] && !f10Held;
  for (int i = 0; i < 11; ++i) previous.functionKeys[i] = *functionHeld[i];

  // Forced inputs act for exactly one update.
  forcedConfirm = forcedCancel = forcedSub = false;
  forcedUp = forcedDown = forcedLeft = forcedRight = false;
  forcedKeys.fill(false);
  forcedMouseLeft = forcedMouseMiddle = forcedMouseRight = forcedWheelOn = false;
  forcedMouseX = forcedMouseY = forcedWheel = -1000;

  previous.confirmHeld = confirmHeld;
  previous.cancelHeld = cancelHeld;
  previous.subHeld = subHeld;
  previous.triggerHeld = triggerHeld;
  previous.up = upHeld;
  previous.down = downHeld;
  previous.left = leftHeld;
  previous.right = rightHeld;
  previous.dir8 = dir8;
  // activeBefore must take the old value before active is overwritten.
  previous.activeBefore = previous.active;
  previous.active = active;
}

// Leaves previous and heldFromModal, so edges after a reset are still measured against the last
// pass.
void ResetInputState(Game_Input& input) {
  input.wheel = 0;
  input.mouseMoveX = input.mouseMoveY = 0;
  input.mouseLastX = input.mouseLastY = 0;
  input.axisLatch.fill(false);
  input.keys.fill(false);
  input.prevKeys.fill(false);
  input.confirmRepeat = input.cancelRepeat = 0;
  input.confirmHeldPasses = input.cancelHeldPasses = 0;
  input.padBits = 0;
  input.stickX = input.stickY = input.stickRx = input.stickRy = input.stickZ = 0;
  input.leftTrigger = 0;
  input.screenshotKeyHeld = input.screenshotKeyPressed = false;
  input.escHeld = input.escPressed = false;
  input.forcedConfirm = input.forcedCancel = input.forcedSub = false;
  input.forcedUp = input.forcedDown = input.forcedLeft = input.forcedRight = false;
  input.forcedKeys.fill(false);
  input.forcedMouseLeft = input.forcedMouseMiddle = input.forcedMouseRight = false;
  input.forcedWheelOn = false;
  input.forcedMouseX = input.forcedMouseY = input.forcedWheel = -1000;
  // -1 is the hat at rest, as for an unread pad.
  input.povRaw = input.povLastStraight = input.povFourWay = -1;
  input.keyEnabled.fill(true);
  input.confirmEnabled = input.cancelEnabled = input.subEnabled = true;
  input.upEnabled = input.downEnabled = input.leftEnabled = input.rightEnabled = true;
  input.playerConfirmEnabled = input.playerCancelEnabled = input.playerSubEnabled = true;
  input.playerUpEnabled = input.playerDownEnabled = input.playerLeftEnabled = true;
  input.playerRightEnabled = true;
  input.mouseEnabled = input.padEnabled = true;
  input.povTrusted = true;
}
