// The SDL2 device's debug log window: a second window whose surface shows the pixels the
// game drew for it, or, in full screen and when no window can be made, a translucent panel
// the device composites over the right third of the game image when it presents.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/device_backend.h"

class Sdl_DebugWindow {
 public:
  ~Sdl_DebugWindow() { Close(); }

  // Opens at desktop rectangle `place` (the client area) beside `game`, whose keyboard
  // focus is given back; a panel instead when `asPanel` or when the window cannot be made.
  bool Open(const Device_Rect& place, const Device_Rect& saveButton, std::string_view title,
            SDL_Window* game, bool asPanel);
  void Present(const uint32_t* argb, int width, int height);
  void Close();

  // Takes the event when it belongs to the debug window (its window events, its mouse
  // buttons and its wheel): true then, and the game never sees it.
  bool Handle(const SDL_Event& e);
  Device_DebugEvents TakeEvents();

  bool HasFocus() const { return window_ != nullptr && focused_; }
  bool HoldsMouse() const { return window_ != nullptr && SDL_GetMouseFocus() == window_; }
  // The panel over the game image `dst` (renderer output pixels), after the game's copy.
  void DrawPanel(SDL_Renderer* renderer, const SDL_Rect& dst);
  // The renderer lost its textures.
  void DropTexture();

 private:
  void Show();

  SDL_Window* window_ = nullptr;
  Uint32 windowId_ = 0;
  bool panel_ = false;
  bool focused_ = false;
  Device_Rect button_;
  Device_DebugEvents events_;
  std::vector<uint32_t> pixels_;
  int width_ = 0, height_ = 0;
  SDL_Texture* texture_ = nullptr;  // the panel's
  SDL_Renderer* textureOwner_ = nullptr;
  bool textureStale_ = true;
};
