// Game_Input::Update: the platform's keyboard, pad and mouse read once, then applied.
#include <span>

#include "game_globals.h"
#include "platform/inp.h"
#include "platform/win.h"
#include "shell/game_input.h"

namespace {

Game_InputContext MakeContext(bool modal) {
  Game_Globals& g = G();
  Game_InputContext context;
  const Game_System& system = g.GameSystem;
  context.settings.keyCodes = system.keyCodes;
  context.settings.padBits = system.padBits;
  context.settings.keyRepeatDelay = system.keyRepeatDelay;
  context.settings.keyRepeatInterval = system.keyRepeatInterval;
  context.settings.padPovEnabled = system.padPovEnabled != 0;
  context.settings.padStickEnabled = system.padStickEnabled != 0;
  context.settings.mouseCursorShown = system.mouseCursorShown != 0;
  context.screenWidth = g.ScreenWidth;
  context.screenHeight = g.ScreenHeight;
  context.screenScale = g.ScreenScale;
  context.frameMultiplier = g.FrameMultiplier;
  context.modal = modal;
  context.replay = &g.GameReplay;
  context.replayPlayback = g.ReplayPlayback;
  context.replayFinished = g.ReplayFinished;
  context.cursorShown = Win_IsMouseCursorShown();
  return context;
}

// Reads what the update will look at, and nothing else: the wheel and the mouse keep
// counting in the platform while the update does not take them.
Game_InputDevice ReadDevice(const Game_Input& input, const Game_InputContext& context) {
  Game_InputDevice device;
  device.windowActive = Win_IsActive();
  if (device.windowActive && input.padEnabled) {
    device.padBits = Inp_GetPadBits();
    Inp_GetPadDirectState(1, device.padState);
    device.padXRead = Inp_GetPadXState(1, device.padXState) == 0;
  }
  Inp_GetKeyStates(std::span<uint8_t, 256>(device.rawKeys));
  if (device.windowActive) device.keys = device.rawKeys;
  const bool playback = context.replayPlayback && !context.modal;
  if (!playback && device.windowActive && input.mouseEnabled) {
    Inp_GetMousePos(device.mouseX, device.mouseY);
    device.mouseButtons = Inp_GetMouseButtons();
    if (!input.forcedWheelOn) device.mouseWheel = Inp_GetMouseWheel();
  }
  return device;
}

void Run(Game_Input& input, bool modal) {
  static bool deadZoneSet = false;  // once per process
  Game_InputContext context = MakeContext(modal);
  if (context.replayPlayback && context.replayFinished && !modal) return;
  if (!deadZoneSet) {
    Inp_SetPadDeadZone(0.15);
    deadZoneSet = true;
  }
  input.Apply(ReadDevice(input, context), context);
  if (context.cursorShownSet >= 0) Win_SetMouseCursorShown(context.cursorShownSet);
}

}  // namespace

void Game_Input::Update() {
  Run(*this, false);
}

void Game_Input::UpdateModal() {
  Run(*this, true);
}

void Game_Input::BeginModalWait() {
  if (!heldFromModal.any) return;
  // Read once with nothing held back: what is still down is held in this reading, so the
  // wait's first update sees it held, not newly pressed.
  heldFromModal = {};
  Game_InputContext context = MakeContext(true);
  Game_InputDevice device = ReadDevice(*this, context);
  device.mouseWheel = 0;
  Apply(device, context);
  if (context.cursorShownSet >= 0) Win_SetMouseCursorShown(context.cursorShownSet);
}

void Game_Input::EndModalWait() {
  Game_InputContext context = MakeContext(true);
  Game_InputDevice device = ReadDevice(*this, context);
  device.mouseWheel = 0;  // turned during the wait: it was the wait's
  HoldFromModal(device);
  Apply(device, context);
  if (context.cursorShownSet >= 0) Win_SetMouseCursorShown(context.cursorShownSet);
}
