/*
 * Runs the debug view in one of two modes. One is a second SDL window whose surface gets the last
 * pixels blitted onto it. The other is a panel that DrawPanel copies into the game's renderer over
 * the right third of the image. Present keeps a copy of the pixels for both modes. Handle sends
 * events to the window branch or to HandlePanel, and both turn presses, drags and wheel turns into
 * events_, which TakeEvents hands out and clears. The panel maps game-window coordinates onto its
 * pixels through panelAt_ and outputPerWindow_, which the last DrawPanel set.
 */
#include "platform/sdl_debug_window.h"

#include <algorithm>
#include <string>
#include <utility>

bool Sdl_DebugWindow::Open(const Device_Rect& place, const Device_Rect& saveButton,
                           const std::vector<Device_Rect>& hot, std::string_view title,
                           SDL_Window* game, bool asPanel) {
  // Close runs first, so reopening destroys any earlier window, texture and pending events.
  Close();
  button_ = saveButton;
  hot_ = hot;
  events_ = {};
  if (!asPanel) {
    // The author's click on the button moves the focus from the game window to this one: SDL
    // would drop a click that arrives with the focus, so the first click did nothing. Clicks
    // act as they do on most desktops, in the game window too.
    SDL_SetHintWithPriority(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1", SDL_HINT_DEFAULT);
    // Made hidden and shown once placed, so that it never flashes elsewhere; kept off the
    // task bar, since it belongs to the game window.
    const std::string caption(title);
    window_ =
        SDL_CreateWindow(caption.c_str(), place.left, place.top, place.right - place.left,
                         place.bottom - place.top, SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR);
  }
  // window_ is null when asPanel is set or SDL_CreateWindow failed, and both cases fall through to
  // the panel.
  if (window_) {
    windowId_ = SDL_GetWindowID(window_);
    SDL_SetWindowPosition(window_, place.left, place.top);
    SDL_ShowWindow(window_);
    // The keys stay with the game.
    if (game) SDL_RaiseWindow(game);
    return true;
  }
  // Panel mode still reports success; its texture is made on the first DrawPanel.
  panel_ = true;
  textureStale_ = true;
  return true;
}

void Sdl_DebugWindow::Present(const uint32_t* argb, int width, int height) {
  // The pixels are copied so that later exposes and panel draws can show them again; width*height
  // pixels are read, with no row padding.
  pixels_.assign(argb, argb + static_cast<size_t>(width) * height);
  width_ = width;
  height_ = height;
  textureStale_ = true;
  // Only the window is redrawn here; the panel picks up textureStale_ on its next DrawPanel.
  if (window_) Show();
}

void Sdl_DebugWindow::Show() {
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  if (!target || pixels_.empty()) return;
  // Wraps pixels_ without copying them, with a pitch of width*4 bytes; blend mode none makes the
  // pixels replace the surface's contents rather than mix by their alpha.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(pixels_.data(), width_, height_, 32,
                                                           width_ * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!source) return;
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  SDL_BlitSurface(source, nullptr, target, nullptr);
  SDL_FreeSurface(source);
  SDL_UpdateWindowSurface(window_);
}

// Resets everything Open and Present set, so the object can be opened again; the destructor calls
// it too.
void Sdl_DebugWindow::Close() {
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  windowId_ = 0;
  focused_ = false;
  panel_ = false;
  panelHeld_ = false;
  panelAt_ = {0, 0, 0, 0};
  DropTexture();
  pixels_.clear();
  events_ = {};
}

void Sdl_DebugWindow::Press(int x, int y) {
  // Half-open test: a press on the right or bottom edge lies outside the button.
  if (x >= button_.left && x < button_.right && y >= button_.top && y < button_.bottom) {
    events_.saveClicked = true;
  }
  // Every press is recorded, on the button or not, and held and pointer are set so that a drag can
  // follow.
  events_.presses.push_back({x, y});
  events_.held = true;
  events_.pointer = {x, y};
}

void Sdl_DebugWindow::Wheel(const SDL_MouseWheelEvent& wheel) {
  // With a flipped direction, a wheel.y of 2 counts as -2.
  const int flip = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
  // Shift turns the wheel into a sideways one, as in most programs: turned towards the
  // author, the view goes right.
  if ((SDL_GetModState() & KMOD_SHIFT) != 0) {
    // With Shift down, a wheel.y of 1 subtracts 1 from sideSteps; a horizontal wheel's x is added
    // below in either case.
    events_.sideSteps -= flip * wheel.y;
  } else {
    events_.wheelSteps += flip * wheel.y;
  }
  events_.sideSteps += flip * wheel.x;
}

bool Sdl_DebugWindow::Handle(const SDL_Event& e) {
  // In panel mode there is no window, so every event goes to HandlePanel.
  if (panel_) return HandlePanel(e);
  if (!window_) return false;
  switch (e.type) {
    case SDL_WINDOWEVENT:
      // Events of other windows return false, so the game still receives them.
      if (e.window.windowID != windowId_) return false;
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) events_.closeClicked = true;
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Show();
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused_ = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focused_ = false;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.windowID != windowId_) return false;
      if (e.button.button == SDL_BUTTON_LEFT) {
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          Press(e.button.x, e.button.y);
        } else {
          events_.held = false;
        }
      }
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.windowID != windowId_) return false;
      // The pointer moves only while the left button is held, so it stays at the last drag point.
      if (events_.held) events_.pointer = {e.motion.x, e.motion.y};
      return true;
    case SDL_MOUSEWHEEL:
      if (e.wheel.windowID != windowId_) return false;
      Wheel(e.wheel);
      return true;
    default:
      return false;
  }
}

bool Sdl_DebugWindow::PanelPixel(int wx, int wy, int& x, int& y) const {
  // False until a DrawPanel has placed the panel and pixels exist, which also avoids dividing by
  // zero below.
  if (panelAt_.w <= 0 || panelAt_.h <= 0 || width_ <= 0 || height_ <= 0) return false;
  // Window coordinates are scaled to output pixels, then made relative to the panel. For example,
  // outputPerWindow_ 2, wx 700 and panelAt_.x 1280 give ox 120; with panelAt_.w 320 and width_
  // 640, the panel pixel x is 240.
  const int ox = static_cast<int>(wx * outputPerWindow_) - panelAt_.x;
  const int oy = static_cast<int>(wy * outputPerWindow_) - panelAt_.y;
  if (ox < 0 || oy < 0 || ox >= panelAt_.w || oy >= panelAt_.h) return false;
  x = ox * width_ / panelAt_.w;
  y = oy * height_ / panelAt_.h;
  return true;
}

bool Sdl_DebugWindow::PanelTakes(int x, int y) const {
  const auto inside = [&](const Device_Rect& r) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  };
  // Presses elsewhere on the panel are not taken, and go through to the game.
  if (inside(button_)) return true;
  for (const Device_Rect& r : hot_) {
    if (inside(r)) return true;
  }
  return false;
}

bool Sdl_DebugWindow::HandlePanel(const SDL_Event& e) {
  int x = 0, y = 0;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // A press is taken only when it lands on the panel and then on the button or on a hot
      // rectangle.
      if (e.button.button != SDL_BUTTON_LEFT || !PanelPixel(e.button.x, e.button.y, x, y) ||
          !PanelTakes(x, y)) {
        return false;
      }
      Press(x, y);
      panelHeld_ = true;
      return true;
    case SDL_MOUSEBUTTONUP:
      // A release is taken only when it ends a press the panel took; any other release goes to the
      // game.
      if (e.button.button != SDL_BUTTON_LEFT || !panelHeld_) return false;
      panelHeld_ = false;
      events_.held = false;
      return true;
    case SDL_MOUSEMOTION:
      if (!panelHeld_) return false;
      // A thumb dragged off the panel still follows the pointer along its bar.
      x = static_cast<int>((e.motion.x * outputPerWindow_ - panelAt_.x) * width_ /
                           std::max(panelAt_.w, 1));
      y = static_cast<int>((e.motion.y * outputPerWindow_ - panelAt_.y) * height_ /
                           std::max(panelAt_.h, 1));
      events_.pointer = {x, y};
      return true;
    case SDL_MOUSEWHEEL: {
      int mx = 0, my = 0;
      // The current mouse position decides whether the wheel turn is over the panel.
      SDL_GetMouseState(&mx, &my);
      if (!PanelPixel(mx, my, x, y)) return false;
      Wheel(e.wheel);
      return true;
    }
    default:
      return false;
  }
}

Device_DebugEvents Sdl_DebugWindow::TakeEvents() {
  // The pending events are returned and events_ is emptied, then held and pointer are carried
  // over.
  Device_DebugEvents taken = std::exchange(events_, {});
  // A button held down stays held until it is let go.
  events_.held = taken.held;
  events_.pointer = taken.pointer;
  return taken;
}

void Sdl_DebugWindow::DrawPanel(SDL_Renderer* renderer, const SDL_Rect& dst) {
  if (!panel_ || !renderer) return;
  // The right third of dst: with dst.w 1920 the area starts 1280 pixels in and is 640 wide, and
  // any remainder of the division goes to this last third.
  const SDL_Rect area{dst.x + dst.w * 2 / 3, dst.y, dst.w - dst.w * 2 / 3, dst.h};
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 160);
  SDL_RenderFillRect(renderer, &area);
  if (pixels_.empty()) return;
  // A texture belongs to the renderer that made it, so a different renderer forces a new one.
  if (textureOwner_ != renderer) DropTexture();
  if (!texture_) {
    texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width_, height_);
    if (!texture_) return;
    textureOwner_ = renderer;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    // Drawn at alpha 200 of 255 over the dark fill.
    SDL_SetTextureAlphaMod(texture_, 200);
    textureStale_ = true;
  }
  int w = 0, h = 0;
  SDL_QueryTexture(texture_, nullptr, nullptr, &w, &h);
  // A Present with a new size leaves a texture of the old size; it is dropped and the call
  // recurses to make one of the new size.
  if (w != width_ || h != height_) {
    DropTexture();
    return DrawPanel(renderer, dst);
  }
  if (textureStale_) {
    SDL_UpdateTexture(texture_, nullptr, pixels_.data(), width_ * 4);
    textureStale_ = false;
  }
  // The panel's text at its own size where it fits, else scaled down with its aspect.
  const double fit =
      std::min({1.0, static_cast<double>(area.w) / width_, static_cast<double>(area.h) / height_});
  const SDL_Rect at{area.x, area.y, static_cast<int>(width_ * fit),
                    static_cast<int>(height_ * fit)};
  SDL_RenderCopy(renderer, texture_, nullptr, &at);
  // Kept so that later pointer events map onto what was actually drawn.
  panelAt_ = at;
  int windowWidth = 0, windowHeight = 0, outputWidth = 0, outputHeight = 0;
  if (SDL_Window* w = SDL_RenderGetWindow(renderer))
    SDL_GetWindowSize(w, &windowWidth, &windowHeight);
  SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
  if (windowWidth > 0 && outputWidth > 0) {
    // Mouse events arrive in window coordinates; on an output 2560 pixels wide for a 1280-wide
    // window this is 2.0, and it is kept only when both sizes are positive.
    outputPerWindow_ = static_cast<double>(outputWidth) / windowWidth;
  }
}

void Sdl_DebugWindow::DropTexture() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  textureOwner_ = nullptr;
  // Marked stale so that any new texture gets the pixels uploaded.
  textureStale_ = true;
}
