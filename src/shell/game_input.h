// Game_Input: this pass's input as the rest of the game sees it. The frame loop updates the
// one instance, GameInput, once per pass before the frame runs; modal waits (the error box,
// the debug lists, the hot keys) update it while they wait. Key numbers are DirectInput
// keyboard scan codes (0x1C Enter, 0xC8 Up arrow, ...).
//
// The update reads the device into a Game_InputDevice snapshot and applies it; Apply is
// the whole logic and needs no platform.
#pragma once

#include <array>
#include <cstdint>

#include "interpreter/key_codes.h"
#include "platform/inp.h"

struct Game_Replay;

// One reading of the devices, as the update takes it.
struct Game_InputDevice {
  bool windowActive = true;
  std::array<uint8_t, 256> keys{};     // read only while the window is active
  std::array<uint8_t, 256> rawKeys{};  // read also while it is inactive
  uint32_t padBits = 0;
  Inp_PadDirectState padState;
  bool padXRead = false;  // false: no XInput-like state could be read (triggers -1)
  Inp_PadXState padXState;
  int32_t mouseX = 0, mouseY = 0;  // back-screen pixels (ScreenWidth space); may lie outside
  int32_t mouseButtons = 0;        // 1 left, 2 right, 4 middle
  int32_t mouseWheel = 0;          // steps since the previous reading
};

// What the system state (saved with the game) says about input.
struct Game_InputSettings {
  std::array<int32_t, 3> keyCodes = {144, 145, 146};  // keyboard codes of confirm, cancel, sub
  std::array<int32_t, 3> padBits = {0x10, 0x20, 0x40};
  int32_t keyRepeatDelay = 16;  // frames at 60 per second
  int32_t keyRepeatInterval = 5;
  bool padPovEnabled = true;     // the hat switch gives directions
  bool padStickEnabled = true;   // the left stick gives directions
  bool mouseCursorShown = true;  // the cursor stays shown; the update does not hide it
};

// What the update asks of its surroundings.
struct Game_InputContext {
  Game_InputSettings settings;
  int screenWidth = 640, screenHeight = 480, screenScale = 1;
  int frameMultiplier = 1;        // 60 / frames per second; below 1 acts as 1
  bool modal = false;             // a modal wait polls live keys: no replay is recorded or played
  Game_Replay* replay = nullptr;  // recorded into, or played from during playback
  bool replayPlayback = false;
  bool replayFinished = false;
  bool cursorShown = true;  // the platform's cursor visibility now
  int cursorShownSet = -1;  // out: 0 or 1 when the update changes the visibility
};

struct Game_Input {
  std::array<bool, 3> mouseLastButtons{};
  bool upHeld = false, downHeld = false, leftHeld = false, rightHeld = false;
  bool ctrlHeld = false, shiftHeld = false;
  bool ctrlPressed = false;
  bool upPressed = false, downPressed = false, leftPressed = false, rightPressed = false;
  std::array<bool, 4> axisLatch{};     // up, down, left, right
  std::array<bool, 4> fourWayLatch{};  // up, down, left, right
  bool mouseLeftHeld = false, mouseRightHeld = false, mouseMiddleHeld = false;
  bool mouseLeftPressed = false, mouseRightPressed = false, mouseMiddlePressed = false;
  int32_t mouseX = 0, mouseY = 0;
  int32_t dir8 = 0, dir4 = 0, dir4Pressed = 0, dir4Repeat = 0, dir8Repeat = 0;
  int32_t wheel = 0;
  int32_t mouseMoveX = 0, mouseMoveY = 0;
  int32_t dirVertical = 0, dirVerticalRepeat = 0, dirHorizontal = 0, dirHorizontalRepeat = 0;
  bool confirmLive = false, cancelLive = false, subLive = false, triggerLive = false;
  bool confirmHeld = false, cancelHeld = false, subHeld = false, triggerHeld = false;
  bool confirmPressed = false, cancelPressed = false, subPressed = false, triggerPressed = false;
  // Function keys: held and pressed pairs in this order.
  bool f2Held = false, f2Pressed = false, f3Held = false, f3Pressed = false;
  bool f4Held = false, f4Pressed = false, f5Held = false, f5Pressed = false;
  bool f6Held = false, f6Pressed = false, f7Held = false, f7Pressed = false;
  bool f9Held = false, f9Pressed = false, f8Held = false, f8Pressed = false;
  bool f10Held = false, f10Pressed = false, f10Released = false;
  bool f11Held = false, f11Pressed = false, f12Held = false, f12Pressed = false;
  bool screenshotKeyHeld = false, screenshotKeyPressed = false;
  int32_t mouseLastX = 0, mouseLastY = 0;
  int32_t mouseRawX = 0, mouseRawY = 0;
  std::array<bool, 256> keys{};
  std::array<bool, 256> rawKeys{};
  std::array<bool, 256> prevKeys{};
  int32_t confirmRepeat = 0, cancelRepeat = 0;
  int32_t confirmHeldPasses = 0, cancelHeldPasses = 0;
  uint32_t padBits = 0;
  bool forcedConfirm = false, forcedCancel = false, forcedSub = false;
  bool forcedUp = false, forcedDown = false, forcedLeft = false, forcedRight = false;
  std::array<bool, 256> forcedKeys{};
  bool forcedMouseLeft = false, forcedMouseMiddle = false, forcedMouseRight = false;
  bool forcedWheelOn = false;
  int32_t forcedMouseX = -1000, forcedMouseY = -1000, forcedWheel = -1000;  // -1000 none
  std::array<bool, 256> keyEnabled = AllTrue();
  bool confirmEnabled = true, cancelEnabled = true, subEnabled = true;
  bool upEnabled = true, downEnabled = true, leftEnabled = true, rightEnabled = true;
  // The same seven for the player's own movement and action check.
  bool playerConfirmEnabled = true, playerCancelEnabled = true, playerSubEnabled = true;
  bool playerUpEnabled = true, playerDownEnabled = true, playerLeftEnabled = true;
  bool playerRightEnabled = true;
  bool mouseEnabled = true, padEnabled = true;
  bool escHeld = false, escPressed = false;
  bool povTrusted = true;
  bool winKeyHeld = false, winKeyPressed = false;
  Inp_PadDirectState padState;
  Inp_PadXState padXState;
  bool forcedEnterThisPass = false;
  int32_t povRaw = -1, povLastStraight = -1, povFourWay = -1;
  int32_t stickX = 0, stickY = 0, stickRx = 0, stickRy = 0;
  int32_t leftTrigger = 0, rightTrigger = 0;
  int32_t stickZ = 0;

  // Kept between passes for the edges; a reset leaves them.
  struct Previous {
    bool confirmLive = false, cancelLive = false, subLive = false, triggerLive = false;
    bool confirmHeld = false, cancelHeld = false, subHeld = false, triggerHeld = false;
    bool up = false, down = false, left = false, right = false;
    int32_t dir8 = 0;
    bool ctrl = false, screenshot = false, esc = false, winKey = false;
    std::array<bool, 11> functionKeys{};  // F2..F12 in the order of kFunctionKeys
    bool active = false, activeBefore = false;
    bool firstUpdateDone = false;
  } previous;
  int32_t dirHoldPasses = 0;

  // What was down when the last modal wait ended (EndModalWait): each reads as up until the
  // device reports it released, so the key that closed a box never acts again in the game
  // as a new press. `rawKeys` keep the keyboard's own state. A reset leaves them.
  struct HeldFromModal {
    std::array<bool, 256> keys{};
    uint32_t padBits = 0;       // pad buttons, with the trigger bits 0x4000 and 0x8000
    bool padDirection = false;  // the stick or the hat off centre
    int32_t mouseButtons = 0;   // 1 left, 2 right, 4 middle
    bool any = false;
  } heldFromModal;

  // One update from the devices (Inp_) and the system state: once per pass of the frame
  // loop, recording the game keys into GameReplay or playing them from it.
  void Update();

  // The same for a modal wait (the error box): live keys only; the key recording is neither
  // extended nor played, so a replay stays in step with the game.
  void UpdateModal();

  // The start of a modal wait: what is held from before counts as held again (not as a new
  // press), so the wait sees a key held through an earlier one as a key held.
  void BeginModalWait();
  // The end of a modal wait: every key, pad button, pad direction and mouse button down now
  // is held from before, and the record is updated once more without them, so that the
  // caller, still inside its frame, and the frames after it see neither a press nor a hold
  // of them until they were released.
  void EndModalWait();

  // The update's logic: one pass from `device` in `context`.
  void Apply(const Game_InputDevice& device, Game_InputContext& context);
  // Marks what `device` holds as held from before (EndModalWait's logic).
  void HoldFromModal(const Game_InputDevice& device);

 private:
  void ApplyReading(const Game_InputDevice& device, Game_InputContext& context);
  // `device` without what is held from before; forgets what it reports released.
  void DropHeldFromModal(Game_InputDevice& device);

  static std::array<bool, 256> AllTrue() {
    std::array<bool, 256> a;
    a.fill(true);
    return a;
  }
};

// A modal wait's input, for its lifetime: begun when made, ended when it goes out of scope,
// however the wait was left (BeginModalWait, EndModalWait).
class Game_ModalInputWait {
 public:
  explicit Game_ModalInputWait(Game_Input& input) : input_(input) { input_.BeginModalWait(); }
  ~Game_ModalInputWait() { input_.EndModalWait(); }
  Game_ModalInputWait(const Game_ModalInputWait&) = delete;
  Game_ModalInputWait& operator=(const Game_ModalInputWait&) = delete;

 private:
  Game_Input& input_;
};

// Gives every field with a reset value that value (the game reset): no forced input, every
// key and input enabled again, the hat at rest.
void ResetInputState(Game_Input& input);
