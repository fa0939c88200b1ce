// Input: the keyboard as 256 DirectInput key numbers, the mouse in logical screen
// coordinates, the pad as bits and as DirectInput-like and XInput-like states, touch and
// text-input fields. Under the headless device all of it comes from the pass script.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Accepted for compatibility; the devices read input the one way they have.
void Inp_SetUseDirectInput(int use);

// Fills 256 bytes, indexed by DirectInput key number (0x01 Esc, 0x1C Enter, 0xC8 Up, ...):
// 1 while the key is held, else 0. Empty (all 0) while the window is inactive. Returns 0.
int Inp_GetKeyStates(std::span<uint8_t, 256> keys);

// The mouse in logical screen pixels (the back screen's size), also outside the window:
// then negative or beyond the screen size.
void Inp_GetMousePos(int& x, int& y);
// Moves the mouse to a point of the logical screen (the back screen's pixels).
void Inp_SetMousePos(int x, int y);
// Bits 1 left, 2 right, 4 middle.
int Inp_GetMouseButtons();
// Wheel steps (positive away from the user) since the last call.
int Inp_GetMouseWheel();

// The dead zone of the pad's axes, 0..1 (0.15 at start-up): axis values inside it read 0,
// and the rest of the range is stretched to reach +-1000 again.
void Inp_SetPadDeadZone(double zone);
// Pad 1 as bits: 1 down, 2 left, 4 right, 8 up (from the first hat or the left stick
// outside the dead zone), button i (from 0) as 0x10 << i for the first 28 buttons.
uint32_t Inp_GetPadBits();

struct Inp_PadDirectState {
  int x = 0, y = 0, z = 0;        // -1000..1000 after the dead zone
  int rx = 0, ry = 0, rz = 0;     // -1000..1000 after the dead zone
  int sliders[2] = {};            // -1000..1000
  int pov[4] = {-1, -1, -1, -1};  // hats: centi-degrees clockwise from up, -1 centred
  uint8_t buttons[32] = {};       // 128 while held
};
// Pad `pad` (1 the first). 0, or -1 when no such pad (the state then reads centred). The
// state is read once per Sys_ProcessMessages and served from that reading until the next.
int Inp_GetPadDirectState(int pad, Inp_PadDirectState& out);

struct Inp_PadXState {
  uint8_t buttons[16] = {};  // up, down, left, right, start, back, left/right thumb,
                             // left/right shoulder, -, -, A, B, X, Y
  int leftTrigger = -1;      // 0..255, or -1 when not read
  int rightTrigger = -1;
  int thumbLX = 0, thumbLY = 0, thumbRX = 0, thumbRY = 0;  // -32768..32767, up positive
};
// 0 when read, -1 when the pad offers no such state ("not read": triggers stay -1).
int Inp_GetPadXState(int pad, Inp_PadXState& out);

// Touch points of the first touch device, in logical screen pixels (none headless).
int Inp_GetTouchCount();
// False for an index without a point.
bool Inp_GetTouchPoint(int index, int& x, int& y, int& id);

// Text-input fields. A field collects typed text until Enter (state 1) or, when allowed,
// Esc (state 2); 0 while editing. Handles are the platform's; -1 on failure.
int32_t Inp_MakeTextInput(int maxLength, int cancelAllowed, int singleByteOnly = 0,
                          int numbersOnly = 0, int doubleByteOnly = 0, int enableNewLine = 0);
int Inp_ActivateTextInput(int32_t handle);
int Inp_CheckTextInput(int32_t handle);
std::string Inp_GetTextInputString(int32_t handle);
int Inp_SetTextInputString(int32_t handle, std::string_view utf8);
int Inp_DeleteTextInput(int32_t handle);
// Forgets the input method's pending composition.
void Inp_RefreshIme();
// Colours (0xAARRGGBB) of the text-input field: the typed text, the caret, the text the
// input method is converting and its underline.
struct Inp_TextInputColors {
  uint32_t text = 0xFFFFFFFFu;
  uint32_t caret = 0xFFFFFFFFu;
  uint32_t conversion = 0xFFFFFFFFu;
  uint32_t conversionLine = 0xFFFFFFFFu;
};
void Inp_SetTextInputColors(const Inp_TextInputColors& colors);
// Draws the field on the current draw target with the default font (Font_SetDefault...):
// its text from (x, y), the caret after it and the input method's composition after that;
// with `candidates` the device's candidate window opens there. 0, or -1 for no field.
int Inp_DrawTextInput(int x, int y, int32_t handle, int candidates);

// The DirectInput key number of an SDL scancode, 0 for keys without one (kept here so
// that the table can be checked).
int Inp_KeyNumberOfScancode(int sdlScancode);
