#include "platform/sdl_window_place.h"

void Sdl_WindowPlace::Remember(SDL_Window* window) {
  constexpr Uint32 kNotPlain = SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN |
                               SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED;
  if (window == nullptr || (SDL_GetWindowFlags(window) & kNotPlain) != 0) return;
  SDL_GetWindowPosition(window, &x_, &y_);
  away_ = true;
  tries_ = 0;
}

void Sdl_WindowPlace::Return(SDL_Window* window) {
  if (window == nullptr || !away_) return;
  away_ = false;
  tries_ = kTries;
  SDL_SetWindowPosition(window, x_, y_);
}

void Sdl_WindowPlace::Keep(SDL_Window* window) {
  if (window == nullptr || tries_ <= 0) return;
  --tries_;
  // The window may stand there now and be moved by the window manager a moment later (when
  // it gives the window its border back): the place is kept for all the tries.
  int x = 0, y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  if (x != x_ || y != y_) SDL_SetWindowPosition(window, x_, y_);
}
