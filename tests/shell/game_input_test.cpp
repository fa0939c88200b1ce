/*
 * Tests Game_Input::Apply, which turns one pass's device reading and a Game_InputContext into the
 * game's input: directions, game keys, mouse, pad, modifier keys, and replay recording or
 * playback. The context carries the frame multiplier, screen scale, key settings and replay state.
 * Game_Input keeps state from pass to pass (earlier keys, held counts, latches), so each test
 * calls Apply in order and checks what a sequence of passes yields. ResetInputState clears the
 * forced inputs and latches and enables everything again.
 */
#include "shell/game_input.h"

#include <gtest/gtest.h>

#include "save/game_replay.h"

namespace {

constexpr int kUp = 0xC8, kDown = 0xD0, kLeft = 0xCB, kRight = 0xCD, kEnter = 0x1C, kX = 0x2D;

// Drives Apply pass by pass with a device reading of our own.
class InputDriver {
 public:
  // Every Apply records into, or plays back from, the driver's own replay, which the replay tests
  // then read.
  InputDriver() { context.replay = &replay; }
  // Both arrays are cleared first, so exactly the listed keys are held in this pass and nothing
  // carries over on the device side.
  Game_InputDevice& Hold(std::initializer_list<int> keys) {
    device.keys.fill(0);
    device.rawKeys.fill(0);
    for (int k : keys) device.keys[k] = device.rawKeys[k] = 1;
    return device;
  }
  // Always the same Game_Input, so its pass-to-pass state builds up across calls.
  Game_Input& Pass() {
    input.Apply(device, context);
    return input;
  }
  Game_Input& Pass(std::initializer_list<int> keys) {
    Hold(keys);
    return Pass();
  }

  Game_Input input;
  Game_InputDevice device;
  Game_InputContext context;
  Game_Replay replay;
};

// When both ends of an axis are held, the one pressed more recently wins: Down, then Down with Up
// gives 8 (up), and letting go of Up returns to 2. Directions use the numpad layout: 8 up, 2 down,
// 4 left, 6 right, 9 up-right, 1 down-left.
TEST(InputDirections, NewestPressOnAnAxisWins) {
  InputDriver d;
  EXPECT_EQ(d.Pass({kDown}).dir8, 2);
  EXPECT_EQ(d.Pass({kDown, kUp}).dir8, 8);
  EXPECT_EQ(d.Pass({kDown}).dir8, 2);
  EXPECT_EQ(d.Pass({}).dir8, 0);
}

// dir4 keeps one axis on a diagonal, and the newer press wins: Right, then Right with Up gives
// dir8 9 but dir4 8. When the newer key is released, the key still held takes over.
TEST(InputDirections, DiagonalsAndTheFourWayLatch) {
  InputDriver d;
  Game_Input& in = d.Pass({kRight});
  EXPECT_EQ(in.dir4, 6);
  d.Pass({kRight, kUp});
  EXPECT_EQ(in.dir8, 9);
  EXPECT_EQ(in.dir4, 8);
  EXPECT_EQ(in.dirVertical, 8);
  EXPECT_EQ(in.dirHorizontal, 6);
  d.Pass({kRight});
  EXPECT_EQ(in.dir8, 6);
  EXPECT_EQ(in.dir4, 6);   // the held one takes over
  d.Pass({kLeft, kDown});  // two new presses in one pass: the later in order wins
  EXPECT_EQ(in.dir8, 1);
  EXPECT_EQ(in.dir4, 4);
  EXPECT_EQ(in.dir4Pressed, 4);
  // Numpad keys count as arrows.
  EXPECT_EQ(d.Pass({0x48, 0x4D}).dir8, 9);
}

// Passes on which dir4Repeat fires while one direction is held for `passes` passes.
std::vector<int> RepeatPasses(int frameMultiplier, int passes) {
  InputDriver d;
  d.context.frameMultiplier = frameMultiplier;
  std::vector<int> fired;
  for (int pass = 1; pass <= passes; ++pass) {
    if (d.Pass({kLeft}).dir4Repeat == 4) fired.push_back(pass);
  }
  return fired;
}

// At multiplier 1 the first pass fires, again 16 passes later, then every 5 passes: 1, 17, 22, 27,
// 32. At multiplier 2 each pass stands for two frames, so the gaps shrink to 8 and 2 passes.
TEST(InputDirections, KeyRepeatAtSixtyAndThirtyFramesPerSecond) {
  EXPECT_EQ(RepeatPasses(1, 32), (std::vector<int>{1, 17, 22, 27, 32}));
  EXPECT_EQ(RepeatPasses(2, 16), (std::vector<int>{1, 9, 11, 13, 15}));  // D = 8, I = 2
  EXPECT_EQ(RepeatPasses(0, 17), (std::vector<int>{1, 17}));  // a multiplier below 1 acts as 1
}

// Unlike the direction repeat, confirm does not fire on the first press. It fires from the 16th
// held pass and then every 5 passes. confirmHeldPasses counts held passes and falls to 0 on the
// first pass with the key up.
TEST(InputDirections, ConfirmRepeatFollowsTheSameTiming) {
  InputDriver d;
  std::vector<int> fired;
  for (int pass = 1; pass <= 27; ++pass) {
    if (d.Pass({kEnter}).confirmRepeat) fired.push_back(pass);
  }
  EXPECT_EQ(fired, (std::vector<int>{16, 21, 26}));  // held passes 16, 21, 26
  EXPECT_EQ(d.input.confirmHeldPasses, 27);
  EXPECT_EQ(d.Pass({}).confirmHeldPasses, 0);
}

// With no assigned keys, several key codes act as each game key. Pad bits 0x10, 0x20 and 0x40 give
// confirm, cancel and sub. Key 0x1E with bit 0x80 gives none of the three. A fresh driver per case
// keeps earlier passes from counting.
TEST(InputGameKeys, DefaultAndAssignedKeys) {
  struct Case {
    std::vector<int> keys;
    uint32_t pad;
    bool confirm, cancel, sub;
  };
  const Case cases[] = {
      {{0x1C}, 0, true, false, false}, {{0x39}, 0, true, false, false},
      {{0x9C}, 0, true, false, false}, {{0x2C}, 0, true, false, false},  // Z
      {{0x2D}, 0, false, true, false}, {{0x01}, 0, false, true, false},  // X, Esc
      {{0x52}, 0, false, true, false}, {{0xD2}, 0, false, true, false},
      {{0x0E}, 0, false, true, false}, {{0x2E}, 0, false, false, true},  // C
      {{0x2A}, 0, false, false, true}, {{0x36}, 0, false, false, true},
      {{}, 0x10, true, false, false},  {{}, 0x20, false, true, false},
      {{}, 0x40, false, false, true},  {{0x1E}, 0x80, false, false, false},
  };
  for (const Case& c : cases) {
    InputDriver d;
    d.device.padBits = c.pad;
    d.Hold({});
    for (int k : c.keys) d.device.keys[k] = 1;
    Game_Input& in = d.Pass();
    EXPECT_EQ(in.confirmHeld, c.confirm) << c.keys.size() << " " << c.pad;
    EXPECT_EQ(in.cancelHeld, c.cancel);
    EXPECT_EQ(in.subHeld, c.sub);
  }
}

// A stored code is 100 plus the key code, and assigning one replaces the defaults for that action,
// so Z stops confirming. Codes that map to no key, as from a damaged save, confirm nothing.
TEST(InputGameKeys, AssignmentAndDamagedCodes) {
  InputDriver d;
  d.context.settings.keyCodes[kActionConfirm] = 100 + 0x1E;  // A
  EXPECT_TRUE(d.Pass({0x1E}).confirmHeld);
  EXPECT_FALSE(d.Pass({0x2C}).confirmHeld);  // Z no longer confirms
  for (int code : {99, 356, -5, 100000}) {
    d.context.settings.keyCodes[kActionConfirm] = code;  // from a damaged save
    EXPECT_FALSE(d.Pass({0x1E}).confirmHeld) << code;
  }
}

// A disabled key drops out of keys and the game keys but stays in rawKeys. A forced confirm acts
// for exactly one update even with confirm disabled, and counts as live and pressed. A forced key
// and a forced direction likewise pass their disabled counterparts for one pass.
TEST(InputGameKeys, EnableSwitchesAndForcedInputs) {
  InputDriver d;
  Game_Input& in = d.input;
  in.keyEnabled[kEnter] = false;
  d.Pass({kEnter});
  EXPECT_FALSE(in.confirmHeld);
  EXPECT_FALSE(in.keys[kEnter]);
  EXPECT_TRUE(in.rawKeys[kEnter]);

  in.confirmEnabled = false;
  in.forcedConfirm = true;
  d.Pass({});
  EXPECT_TRUE(in.confirmLive);
  EXPECT_TRUE(in.confirmHeld);
  EXPECT_TRUE(in.confirmPressed);
  d.Pass({});
  EXPECT_FALSE(in.confirmHeld);  // one update only

  in.forcedKeys[kEnter] = true;  // a forced key passes a disabled key
  in.forcedUp = true;
  in.upEnabled = false;
  d.Pass({});
  EXPECT_TRUE(in.keys[kEnter]);
  EXPECT_TRUE(in.forcedEnterThisPass);
  EXPECT_EQ(in.dir8, 8);
  d.Pass({kUp});
  EXPECT_FALSE(in.keys[kEnter]);
  EXPECT_EQ(in.dir8, 0);  // up disabled
  EXPECT_EQ(in.forcedMouseX, -1000);
}

// Forced mouse and wheel values go back to -1000, forced flags are cleared, every switch is
// enabled, the hat is trusted again with its readings at -1, and the latches, key history and
// confirm count are cleared.
TEST(InputGameKeys, ResetClearsForcedInputsAndEnablesEverything) {
  Game_Input in;
  in.forcedMouseX = 5;
  in.forcedMouseY = 6;
  in.forcedWheel = 7;
  in.forcedKeys[3] = true;
  in.forcedConfirm = true;
  in.keyEnabled.fill(false);
  in.confirmEnabled = in.playerUpEnabled = in.mouseEnabled = in.padEnabled = false;
  in.povTrusted = false;
  in.povRaw = in.povLastStraight = in.povFourWay = 9000;
  in.axisLatch = {true, false, true, false};
  in.keys[5] = in.prevKeys[5] = true;
  in.confirmHeldPasses = 9;
  in.dir8 = 8;  // recomputed by every update: not reset
  ResetInputState(in);
  EXPECT_EQ(in.forcedMouseX, -1000);
  EXPECT_EQ(in.forcedMouseY, -1000);
  EXPECT_EQ(in.forcedWheel, -1000);
  EXPECT_FALSE(in.forcedKeys[3]);
  EXPECT_FALSE(in.forcedConfirm);
  for (bool enabled : in.keyEnabled) EXPECT_TRUE(enabled);
  EXPECT_TRUE(in.confirmEnabled && in.playerUpEnabled && in.mouseEnabled && in.padEnabled);
  EXPECT_TRUE(in.povTrusted);
  EXPECT_EQ(in.povRaw, -1);
  EXPECT_EQ(in.povLastStraight, -1);
  EXPECT_EQ(in.povFourWay, -1);
  EXPECT_EQ(in.axisLatch, (std::array<bool, 4>{}));
  EXPECT_FALSE(in.keys[5] || in.prevKeys[5]);
  EXPECT_EQ(in.confirmHeldPasses, 0);
  EXPECT_EQ(in.dir8, 8);
}

// A press counts only inside the 640x480 screen; one made outside is ignored until it is released.
// A held button dragged out stays held but is not pressed again. mouseX clamps to 640 while
// mouseRawX keeps 700. A forced middle button counts as held and pressed with no button down.
TEST(InputMouse, ButtonsInsideAndDraggedOut) {
  InputDriver d;
  Game_Input& in = d.input;
  d.device.mouseX = -5;
  d.device.mouseY = 100;
  d.device.mouseButtons = 1;
  d.Pass();
  EXPECT_FALSE(in.mouseLeftHeld);  // pressed outside the screen
  d.device.mouseButtons = 0;
  d.Pass();
  d.device.mouseX = 100;
  d.device.mouseButtons = 1 | 2;
  d.Pass();
  EXPECT_TRUE(in.mouseLeftHeld && in.mouseLeftPressed);
  EXPECT_TRUE(in.mouseRightHeld && in.mouseRightPressed);
  d.device.mouseX = 700;  // dragged out
  d.Pass();
  EXPECT_TRUE(in.mouseLeftHeld);
  EXPECT_FALSE(in.mouseLeftPressed);
  EXPECT_EQ(in.mouseX, 640);
  EXPECT_EQ(in.mouseRawX, 700);
  in.forcedMouseMiddle = true;
  d.device.mouseButtons = 0;
  d.Pass();
  EXPECT_TRUE(in.mouseMiddleHeld && in.mouseMiddlePressed);
  EXPECT_FALSE(in.mouseLeftHeld);
}

// The position is clamped to the screen, then divided by the scale: x 301 gives 150, and y 900
// gives 480, then 240. The movement is measured from the last pass: 311 gives 155, a move of 5. A
// forced x of 20 is halved too, giving 10.
TEST(InputMouse, PositionScaleAndMovement) {
  InputDriver d;
  Game_Input& in = d.input;
  d.context.screenScale = 2;
  d.device.mouseX = 301;
  d.device.mouseY = 900;
  d.Pass();
  EXPECT_EQ(in.mouseX, 150);
  EXPECT_EQ(in.mouseY, 240);  // clamped to 480, then halved
  EXPECT_EQ(in.mouseMoveX, 150);
  d.device.mouseX = 311;
  d.Pass();
  EXPECT_EQ(in.mouseMoveX, 5);
  in.forcedMouseX = 20;
  d.Pass();
  EXPECT_EQ(in.mouseX, 10);
  d.device.windowActive = false;  // an unread position stays where it was
  d.Pass();
  d.Pass();
  EXPECT_EQ(in.mouseX, 10);
}

// After an inactive pass, two active passes give a wheel of 0 and the third gives the device's 3.
// A forced wheel replaces the device reading.
TEST(InputMouse, WheelCountsFromTheThirdActivePass) {
  InputDriver d;
  Game_Input& in = d.input;
  d.device.windowActive = false;
  d.Pass();
  d.device.windowActive = true;
  d.device.mouseWheel = 3;
  EXPECT_EQ(d.Pass().wheel, 0);
  EXPECT_EQ(d.Pass().wheel, 0);
  EXPECT_EQ(d.Pass().wheel, 3);
  in.forcedWheelOn = true;
  in.forcedWheel = -2;
  EXPECT_EQ(d.Pass().wheel, -2);
}

// Cursor changes are asked for through cursorShownSet: 0 hides the cursor when it is shown inside
// the screen and the settings keep it hidden, and 1 shows it once it is outside. A y of -1 still
// counts as inside and -2 as outside. With the cursor kept shown, the request stays -1.
TEST(InputMouse, CursorShownOutsideAndHiddenInside) {
  InputDriver d;
  d.context.settings.mouseCursorShown = false;
  d.context.cursorShown = true;
  d.device.mouseY = 10;
  d.Pass();
  EXPECT_EQ(d.context.cursorShownSet, 0);
  d.context.cursorShown = false;
  d.context.cursorShownSet = -1;
  d.device.mouseY = -1;
  d.Pass();
  EXPECT_EQ(d.context.cursorShownSet, -1);
  d.device.mouseY = -2;
  d.Pass();
  EXPECT_EQ(d.context.cursorShownSet, 1);
  d.context.settings.mouseCursorShown = true;  // the game keeps the cursor shown
  d.context.cursorShown = true;
  d.context.cursorShownSet = -1;
  d.device.mouseY = 10;
  d.Pass();
  EXPECT_EQ(d.context.cursorShownSet, -1);
}

// A trigger value of 9 gives nothing and 10 counts; the left and right triggers give pad bits
// 0x4000 and 0x8000. Hat values run 0 up, 4500 up-right, 9000 right, 13500 down-right. The stick's
// x of -50 reaches left while a y of 49 does not reach down, so dir8 is 4. A disabled pad clears
// the bits and sets the trigger and hat readings to -1.
TEST(InputPad, TriggersHatAndSticks) {
  InputDriver d;
  Game_Input& in = d.input;
  d.device.padXRead = true;
  d.device.padXState.leftTrigger = 9;
  d.Pass({});
  EXPECT_EQ(in.padBits & 0x4000, 0u);
  EXPECT_FALSE(in.triggerLive);
  d.device.padXState.leftTrigger = 10;
  d.device.padXState.rightTrigger = 200;
  d.Pass();
  EXPECT_EQ(in.padBits, 0xC000u);
  EXPECT_TRUE(in.triggerLive && in.triggerHeld && in.triggerPressed);
  EXPECT_EQ(in.leftTrigger, 10);

  d.device.padState.pov[0] = 0;
  d.Pass();
  EXPECT_EQ(in.povFourWay, 0);
  EXPECT_EQ(in.dir8, 8);
  d.device.padState.pov[0] = 4500;  // a diagonal after up turns four-way to the right
  d.Pass();
  EXPECT_EQ(in.povFourWay, 9000);
  EXPECT_EQ(in.dir8, 9);
  d.device.padState.pov[0] = 13500;
  d.Pass();
  EXPECT_EQ(in.povFourWay, 18000);
  d.context.settings.padPovEnabled = false;
  d.Pass();
  EXPECT_EQ(in.dir8, 0);

  d.device.padState.pov[0] = -1;
  d.device.padState.x = -50;
  d.device.padState.y = 49;
  d.Pass();
  EXPECT_EQ(in.dir8, 4);
  d.context.settings.padStickEnabled = false;
  EXPECT_EQ(d.Pass().dir8, 0);

  in.padEnabled = false;
  d.Pass();
  EXPECT_EQ(in.padBits, 0u);
  EXPECT_EQ(in.leftTrigger, -1);
  EXPECT_EQ(in.povRaw, -1);
}

// An untrusted hat is ignored until it reads centred, -1, once; after that its readings give
// directions again.
TEST(InputPad, AHatThatNeverRestsGivesNoDirections) {
  InputDriver d;
  Game_Input& in = d.input;
  in.povTrusted = false;  // the frame loop saw the hat off centre at start
  d.device.padState.pov[0] = 9000;
  EXPECT_EQ(d.Pass().dir8, 0);
  d.device.padState.pov[0] = -1;
  d.Pass();
  EXPECT_TRUE(in.povTrusted);
  d.device.padState.pov[0] = 9000;
  EXPECT_EQ(d.Pass().dir8, 6);
}

// Each of these keys gives held and pressed flags: ctrl, shift, F12, F10, the screenshot key, Esc
// and the Windows key. In the next pass ctrl is held but not pressed again, and F10 shows as
// released. In an inactive window the game-side flags and keys clear, while rawKeys still records.
TEST(InputKeys, ModifiersFunctionKeysAndTheInactiveWindow) {
  InputDriver d;
  Game_Input& in = d.input;
  d.Pass({0x1D, 0x36, 0x58, 0x44, 0xB7, 0x01, 0xDB});
  EXPECT_TRUE(in.ctrlHeld && in.ctrlPressed && in.shiftHeld);
  EXPECT_TRUE(in.f12Held && in.f12Pressed && in.f10Held);
  EXPECT_TRUE(in.screenshotKeyHeld && in.screenshotKeyPressed);
  EXPECT_TRUE(in.escHeld && in.escPressed);
  EXPECT_TRUE(in.winKeyHeld && in.winKeyPressed);
  d.Pass({0x1D});
  EXPECT_FALSE(in.ctrlPressed);
  EXPECT_TRUE(in.f10Released);
  EXPECT_FALSE(in.f12Held);
  d.device.windowActive = false;
  d.Pass({0x1D, 0x58});
  EXPECT_FALSE(in.ctrlHeld || in.f12Held || in.keys[0x1D]);
  EXPECT_TRUE(in.rawKeys[0x58]);
}

// Each pass records a byte of game bits: up 0x01, down 0x02, left 0x04, right 0x08, confirm 0x10,
// cancel 0x20, sub 0x40, trigger 0x80. Equal passes join one run, so the codes after the seed
// marker are the run lengths 2, 1, 1, and values holds one byte per run. FlushRun closes the open
// run. A modal wait leaves the run at 0.
TEST(InputReplay, RecordsTheGameBits) {
  InputDriver d;
  d.Pass({kUp, kEnter});
  d.Pass({kUp, kEnter});
  d.Pass({kDown, kX, 0x2E});
  d.device.padXRead = true;
  d.device.padXState.leftTrigger = 255;
  d.Pass({kLeft, kRight});
  d.replay.FlushRun();
  EXPECT_EQ(d.replay.codes, (std::vector<uint8_t>{kReplaySeedMarker, 2, 1, 1}));
  EXPECT_EQ(d.replay.values[1], 0x01 | 0x10);
  EXPECT_EQ(d.replay.values[2], 0x02 | 0x20 | 0x40);
  EXPECT_EQ(d.replay.values[3], 0x04 | 0x08 | 0x80);
  d.context.modal = true;  // a modal wait records nothing
  d.Pass({kUp});
  EXPECT_EQ(d.replay.runLength, 0);
}

// The recording plays two passes of up with confirm, then one of right, whatever keys are held:
// Down held still gives dir8 8. The live flags follow the player's own keys, as Space does here.
// In the second pass confirm is held from the recording but not pressed again. Once the replay is
// finished, Apply changes nothing more.
TEST(InputReplay, PlaybackGivesTheRecordingAndKeepsTheLiveKeys) {
  InputDriver d;
  d.replay.codes = {kReplaySeedMarker, 2, 1};
  d.replay.values = {1, 0x01 | 0x10, 0x08};
  d.context.replayPlayback = true;
  Game_Input& in = d.Pass({kDown, 0x39});
  EXPECT_EQ(in.dir8, 8);
  EXPECT_TRUE(in.confirmHeld && in.confirmPressed);
  EXPECT_TRUE(in.confirmLive);  // Space held by the player
  in.forcedConfirm = true;
  d.Pass({});
  EXPECT_TRUE(in.confirmHeld);
  EXPECT_FALSE(in.confirmPressed);
  EXPECT_FALSE(in.confirmLive);  // forced inputs do not reach the live keys in playback
  d.Pass({0x94});
  EXPECT_EQ(in.dir8, 6);
  EXPECT_TRUE(in.cancelLive);  // Kanji cancels in playback
  EXPECT_EQ(d.replay.passesPlayed, 3);

  d.context.replayFinished = true;  // the end: nothing changes any more
  d.Pass({kUp});
  EXPECT_EQ(in.dir8, 6);
  EXPECT_TRUE(in.cancelLive);
}

}  // namespace
