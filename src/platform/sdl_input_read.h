// The keyboard and the mouse buttons as the SDL2 device hands them to a read of the input:
// what is down at that instant, and every press the window's events showed since the read
// before, even when the key or the button is up again by then. A read takes the state of one
// instant, so a click or a key whose press and release both fall between two reads (a
// touchpad's tap, a click made by a tool) would otherwise never be seen. Read so, such a tap
// is down for exactly one read, as a key that a script holds for one pass is on the headless
// device; a key held longer reads as it is held.
#pragma once

#include <SDL2/SDL.h>

#include <bitset>
#include <cstdint>

class Sdl_InputRead {
 public:
  // Notes the press an event brings: a key, or a mouse button over the window `windowId`
  // (presses over another window are not the game's).
  void Note(const SDL_Event& e, Uint32 windowId);
  // Drops the presses not read yet: the window lost the keyboard focus, so reads give nothing
  // now, and a press from before must not act when the focus comes back.
  void Forget();
  // Looks up again the keys that only a Japanese layout has (at the start and whenever the
  // keyboard's layout changes).
  void ReadLayout();

  // Sets to 1 in `keys` (DirectInput key numbers) every key down now or pressed since the
  // last call; other entries are left as they are. A read of the input starts here: the
  // mouse buttons pressed before it belong to this read, and to no later one.
  void TakeKeys(uint8_t keys[256]);
  // The mouse buttons down now or pressed for this read: 1 left, 2 right, 4 middle. A read
  // that does not look at the mouse (the game has switched it off) lets its presses go, so
  // that a click made then does not act when the mouse is switched on again.
  int TakeButtons();

 private:
  std::bitset<SDL_NUM_SCANCODES> pressedKeys_;  // by scancode
  int pressedButtons_ = 0;                      // since the last read began
  int readButtons_ = 0;                         // pressed before the read that began last
  bool jpCaret_ = false, jpAt_ = false, jpColon_ = false;
};
