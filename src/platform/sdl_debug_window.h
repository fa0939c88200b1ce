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
  // The panel takes the pointer over the save button and the `hot` rectangles only.
  bool Open(const Device_Rect& place, const Device_Rect& saveButton,
            const std::vector<Device_Rect>& hot, std::string_view title, SDL_Window* game,
            bool asPanel);
  void Present(const uint32_t* argb, int width, int height);
  void Close();

  // Takes the event when it belongs to the debug window (its window events, its mouse
  // buttons, motion and wheel; for the panel, those over its button and scroll bars, and
  // the wheel over it): true then, and the game never sees it.
  bool Handle(const SDL_Event& e);
  Device_DebugEvents TakeEvents();

  bool HasFocus() const { return window_ != nullptr && focused_; }
  // The pointer is the debug window's: over its window, or pressed on the panel.
  bool HoldsMouse() const {
    return (window_ != nullptr && SDL_GetMouseFocus() == window_) || panelHeld_;
  }
  // The panel over the game image `dst` (renderer output pixels), after the game's copy.
  void DrawPanel(SDL_Renderer* renderer, const SDL_Rect& dst);
  // The renderer lost its textures.
  void DropTexture();

 private:
  void Show();
  // A press of the left button at window pixels (x, y).
  void Press(int x, int y);
  void Wheel(const SDL_MouseWheelEvent& wheel);
  // Where a point of the game window (window coordinates) falls on the panel's pixels;
  // false when it is outside the panel.
  bool PanelPixel(int wx, int wy, int& x, int& y) const;
  bool PanelTakes(int x, int y) const;
  bool HandlePanel(const SDL_Event& e);

  SDL_Window* window_ = nullptr;
  Uint32 windowId_ = 0;
  bool panel_ = false;
  bool focused_ = false;
  Device_Rect button_;
  std::vector<Device_Rect> hot_;
  SDL_Rect panelAt_{0, 0, 0, 0};  // where the panel's pixels went, in output pixels
  double outputPerWindow_ = 1.0;  // output pixels per window coordinate of the game window
  bool panelHeld_ = false;        // the left button went down on the panel and is still down
  Device_DebugEvents events_;
  std::vector<uint32_t> pixels_;
  int width_ = 0, height_ = 0;
  SDL_Texture* texture_ = nullptr;  // the panel's
  SDL_Renderer* textureOwner_ = nullptr;
  bool textureStale_ = true;
};
