/*
 * Merges the keys and mouse buttons that Note saw pressed between reads with SDL's live state at
 * the moment of the read. TakeKeys starts a read: it reports every key down now or noted, clears
 * the noted keys and moves the noted buttons into readButtons_. TakeButtons then ORs the live
 * buttons with those and with any pressed since, and clears both. Forget drops every noted press.
 */
#include "platform/sdl_input_read.h"

#include <utility>

#include "platform/inp.h"

namespace {

// Bits 1, 2 and 4 match the ones TakeButtons builds from SDL's masks; any other button counts as
// none.
int ButtonBit(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

void Sdl_InputRead::Note(const SDL_Event& e, Uint32 windowId) {
  if (e.type == SDL_KEYDOWN) {
    const int scancode = e.key.keysym.scancode;
    // The range check keeps the bitset index valid.
    if (scancode >= 0 && scancode < SDL_NUM_SCANCODES) pressedKeys_.set(scancode);
  } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.windowID == windowId) {
    pressedButtons_ |= ButtonBit(e.button.button);
  }
}

void Sdl_InputRead::Forget() {
  pressedKeys_.reset();
  pressedButtons_ = 0;
  readButtons_ = 0;
}

void Sdl_InputRead::ReadLayout() {
  // Each flag is true when the key at that position produces the Japanese layout's symbol.
  jpCaret_ = SDL_GetKeyFromScancode(SDL_SCANCODE_EQUALS) == SDLK_CARET;
  jpAt_ = SDL_GetKeyFromScancode(SDL_SCANCODE_LEFTBRACKET) == SDLK_AT;
  jpColon_ = SDL_GetKeyFromScancode(SDL_SCANCODE_APOSTROPHE) == SDLK_COLON;
}

void Sdl_InputRead::TakeKeys(uint8_t keys[256]) {
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    // A key is skipped only when it was neither noted nor is down now; the count check keeps the
    // index inside SDL's state array.
    if (!pressedKeys_[sc] && !(sc < count && state[sc])) continue;
    int key = Inp_KeyNumberOfScancode(sc);
    // A Japanese layout's "^", "@" and ":" keys have numbers of their own.
    if (sc == SDL_SCANCODE_EQUALS && jpCaret_) key = 0x90;
    if (sc == SDL_SCANCODE_LEFTBRACKET && jpAt_) key = 0x91;
    if (sc == SDL_SCANCODE_APOSTROPHE && jpColon_) key = 0x92;
    // A key number of 0 means the scancode has no number, and it is left out.
    if (key > 0) keys[key] = 1;
  }
  pressedKeys_.reset();
  // Buttons noted before this read now belong to it; presses noted after it wait for TakeButtons.
  readButtons_ = std::exchange(pressedButtons_, 0);
}

int Sdl_InputRead::TakeButtons() {
  const Uint32 b = SDL_GetGlobalMouseState(nullptr, nullptr);
  const int now = ((b & SDL_BUTTON_LMASK) ? 1 : 0) | ((b & SDL_BUTTON_RMASK) ? 2 : 0) |
                  ((b & SDL_BUTTON_MMASK) ? 4 : 0);
  // For example, left held now and right clicked and released since the last read give 1 | 2 = 3.
  return now | std::exchange(readButtons_, 0) | std::exchange(pressedButtons_, 0);
}
