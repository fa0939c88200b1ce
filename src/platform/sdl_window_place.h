// Where the SDL2 device's plain window stood before the program maximised it or made it full
// screen, so that it comes back there. Window managers differ in what they give back: one
// that saw the window lose its border before the maximise and regain it after puts it in the
// screen's top-left corner. The window manager answers late, and SDL places a window by its
// border as last reported, so for a second of message pumps after the return the window is
// put back whenever it stands elsewhere.
#pragma once

#include <SDL2/SDL.h>

class Sdl_WindowPlace {
 public:
  // Before the window is maximised or made full screen: remembers where it stands, when it
  // is a plain window now (one maximised already keeps the place it came from).
  void Remember(SDL_Window* window);
  // The window is a plain window again: back to the place remembered, once. A window that
  // was not away (a restore of a plain window) is left where it is.
  void Return(SDL_Window* window);
  // After a size change or a message pump: puts the window back at the place while it
  // returns, when it stands elsewhere.
  void Keep(SDL_Window* window);

 private:
  static constexpr int kTries = 60;  // message pumps: a second of frames
  bool away_ = false;                // maximised or full screen from the place below
  int tries_ = 0;                    // left while the window returns
  int x_ = 0;
  int y_ = 0;
};
