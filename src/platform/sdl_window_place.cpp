/*
 * Leave records places before a shape change, Arrive starts a return to the new shape's place, and
 * Keep, called after each size change or pump, moves the window back for up to kTries calls. A
 * Leave to another shape, or Placed, ends a return early.
 */
#include "platform/sdl_window_place.h"

void Sdl_WindowPlace::TakePlace(SDL_Window* window, Place& place) {
  // Only a plain window's position is taken; a maximised, full-screen or minimised one keeps the
  // place remembered before.
  constexpr Uint32 kNotPlain = SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN |
                               SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED;
  if (window == nullptr || (SDL_GetWindowFlags(window) & kNotPlain) != 0) return;
  SDL_GetWindowPosition(window, &place.x, &place.y);
  place.known = true;
}

void Sdl_WindowPlace::Start(Sdl_WindowShape shape) {
  *this = Sdl_WindowPlace();
  shape_ = shape;
}

void Sdl_WindowPlace::Leave(SDL_Window* window, Sdl_WindowShape next) {
  if (next == shape_) return;
  tries_ = 0;
  if (shape_ == Sdl_WindowShape::OwnSize) TakePlace(window, home_);
  if (next != Sdl_WindowShape::Filled) return;
  if (shape_ == Sdl_WindowShape::OwnSize) {
    // Filling straight from its own size makes home the place to return to at another size.
    before_ = home_;
  } else {
    TakePlace(window, before_);
  }
}

void Sdl_WindowPlace::Arrive(SDL_Window* window, Sdl_WindowShape now) {
  const Sdl_WindowShape from = shape_;
  shape_ = now;
  if (now == from) return;
  if (now == Sdl_WindowShape::OwnSize) {
    Return(window, home_);
  } else if (now == Sdl_WindowShape::OtherSize && from == Sdl_WindowShape::Filled) {
    Return(window, before_);
  }
}

void Sdl_WindowPlace::Return(SDL_Window* window, const Place& place) {
  if (window == nullptr || !place.known) return;
  target_ = place;
  tries_ = kTries;
  SDL_SetWindowPosition(window, target_.x, target_.y);
}

void Sdl_WindowPlace::Keep(SDL_Window* window) {
  if (window == nullptr || tries_ <= 0) return;
  --tries_;
  // The window may stand there now and be moved by the window manager a moment later (when
  // it gives the window its border back): the place is kept for all the tries.
  int x = 0, y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  // Moves only when off target, so a window already there gets no request.
  if (x != target_.x || y != target_.y) SDL_SetWindowPosition(window, target_.x, target_.y);
}
