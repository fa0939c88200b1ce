// How the SDL2 device's windows wait for an event while nothing else runs: the game window
// while it waits for its focus, and a message box until it is answered. Such a wait may last
// for hours (a game left in the background), so it sleeps until the window system has
// something for us instead of looking at the queue many times a second. A box that waits so
// takes only keys pressed while it waits (Sdl_ModalKeys).
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>

// The key presses a modal wait (a message box) must not take: those made before it began,
// still queued or held down since. SDL cannot tell a held key on its own: it forgets the keys
// held whenever one of our windows loses the focus (a box closing, the next one opening), so
// the X server's repeats of a key still held from the box before arrive as fresh presses.
// The X server's own record of the keys tells; under other video drivers no key counts as
// held (SDL's repeat flag is all there is).
class Sdl_ModalKeys {
 public:
  // Begins the wait over `window`, shown by now: reads which of the keys a box answers to
  // (Enter, the keypad's Enter, Space, Esc, the arrows, Tab) the X server has down, and drops
  // the presses queued before the reading.
  explicit Sdl_ModalKeys(SDL_Window* window);
  // True when a press of `key` is the X server's repeat of a key down since the wait began:
  // it was not seen up in between.
  bool HeldFromBefore(SDL_Keycode key) const;
  // Sdl_WaitEvent's part, before each look at SDL's queue: while a key is held from before,
  // reads the keys again, and once every event queued before a reading has been taken, lets
  // go of the keys that reading found up.
  void BeforeLook();

 private:
  uint32_t Read() const;

  void* display_ = nullptr;          // the X server's connection; null under other video drivers
  std::array<uint8_t, 16> codes_{};  // the X key code of each key a box answers to (0: none)
  uint32_t held_ = 0;                // bit i: the key of codes_[i] down since the wait began
  uint32_t reading_ = 0;             // the last reading, taken when SDL's queue was empty
};

// Takes the next event, waiting as long as none comes. `window` is one of the device's
// windows; it names the connection to the window system. On X11 the thread sleeps on that
// connection, so input and window events wake it at once; what reaches SDL by other ways (a
// quit request from a signal, a game controller, an event another thread queued) is looked
// for every 60 ms, and an idle wait wakes some 17 times a second. Under other video drivers
// the queue is looked at every 60 ms.
//
// It never blocks inside SDL's own wait: on X11 that has the thread that queues an event wake
// the waiter by sending a message to one of our windows (the newest), and when that window is
// destroyed before the X server has handled the send (a message box closed by the very key
// that woke it), the server answers BadWindow and Xlib's default handler ends the process.
// Sleeping on the connection sends nothing.
//
// `keys`, when given, is asked before each look (a box's Sdl_ModalKeys).
void Sdl_WaitEvent(SDL_Window* window, SDL_Event& event, Sdl_ModalKeys* keys = nullptr);
