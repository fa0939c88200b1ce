// Where the SDL2 device's window stands while the program changes its size and mode, so that
// it comes back there. The window has three shapes, as the program set it last: its own size
// (a plain window of size rate 1), another size, and filling the screen (maximised or full
// screen). Two places are kept:
// - home: where the window of its own size stood when it last left that size (a move by the
//   user counts, being taken at the moment of leaving); it comes back there whenever it is
//   of its own size again, however far the window manager pushed the larger window to keep
//   it on the screen;
// - the place of a plain window of another size before it filled the screen; it comes back
//   there when it is a plain window of that other size again.
// Window managers differ in what they give back: one that saw the window lose its border
// before the maximise and regain it after puts it in the screen's top-left corner. The window
// manager answers late, and SDL places a window by its border as last reported, so for a
// second of message pumps after the return the window is put back whenever it stands
// elsewhere.
#pragma once

#include <SDL2/SDL.h>

enum class Sdl_WindowShape { OwnSize, OtherSize, Filled };

class Sdl_WindowPlace {
 public:
  // The shape of the window just made (no place is known yet).
  void Start(Sdl_WindowShape shape);
  // Before the window takes `next` shape: when it leaves its own size, or goes from another
  // size to filling the screen, remembers where it stands (a window that the user maximised
  // meanwhile keeps the place remembered before; one filling the screen from its own size
  // comes back to another size at home too). A change of shape ends a return still kept.
  void Leave(SDL_Window* window, Sdl_WindowShape next);
  // After the window took `now` shape: back to the place that belongs to it, when it comes
  // from another shape and a place is known.
  void Arrive(SDL_Window* window, Sdl_WindowShape now);
  // The program put the window somewhere itself: a return still kept ends.
  void Placed() { tries_ = 0; }
  // After a size change or a message pump: puts the window back at the place while it
  // returns, when it stands elsewhere.
  void Keep(SDL_Window* window);

 private:
  struct Place {
    bool known = false;
    int x = 0;
    int y = 0;
  };
  static constexpr int kTries = 60;  // message pumps: a second of frames
  static void TakePlace(SDL_Window* window, Place& place);
  void Return(SDL_Window* window, const Place& place);

  Sdl_WindowShape shape_ = Sdl_WindowShape::OwnSize;
  Place home_;     // the window of its own size
  Place before_;   // a plain window of another size, before it filled the screen
  Place target_;   // where a return puts the window
  int tries_ = 0;  // left while the window returns
};
