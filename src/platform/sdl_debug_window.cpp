#include "platform/sdl_debug_window.h"

#include <algorithm>
#include <string>
#include <utility>

bool Sdl_DebugWindow::Open(const Device_Rect& place, const Device_Rect& saveButton,
                           std::string_view title, SDL_Window* game, bool asPanel) {
  Close();
  button_ = saveButton;
  events_ = {};
  if (!asPanel) {
    // Made hidden and shown once placed, so that it never flashes elsewhere; kept off the
    // task bar, since it belongs to the game window.
    const std::string caption(title);
    window_ =
        SDL_CreateWindow(caption.c_str(), place.left, place.top, place.right - place.left,
                         place.bottom - place.top, SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR);
  }
  if (window_) {
    windowId_ = SDL_GetWindowID(window_);
    SDL_SetWindowPosition(window_, place.left, place.top);
    SDL_ShowWindow(window_);
    // The keys stay with the game.
    if (game) SDL_RaiseWindow(game);
    return true;
  }
  panel_ = true;
  textureStale_ = true;
  return true;
}

void Sdl_DebugWindow::Present(const uint32_t* argb, int width, int height) {
  pixels_.assign(argb, argb + static_cast<size_t>(width) * height);
  width_ = width;
  height_ = height;
  textureStale_ = true;
  if (window_) Show();
}

void Sdl_DebugWindow::Show() {
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  if (!target || pixels_.empty()) return;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(pixels_.data(), width_, height_, 32,
                                                           width_ * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!source) return;
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  SDL_BlitSurface(source, nullptr, target, nullptr);
  SDL_FreeSurface(source);
  SDL_UpdateWindowSurface(window_);
}

void Sdl_DebugWindow::Close() {
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  windowId_ = 0;
  focused_ = false;
  panel_ = false;
  DropTexture();
  pixels_.clear();
  events_ = {};
}

bool Sdl_DebugWindow::Handle(const SDL_Event& e) {
  if (!window_) return false;
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (e.window.windowID != windowId_) return false;
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) events_.closeClicked = true;
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Show();
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused_ = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focused_ = false;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.windowID != windowId_) return false;
      if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT &&
          e.button.x >= button_.left && e.button.x < button_.right && e.button.y >= button_.top &&
          e.button.y < button_.bottom) {
        events_.saveClicked = true;
      }
      return true;
    case SDL_MOUSEWHEEL:
      if (e.wheel.windowID != windowId_) return false;
      events_.wheelSteps += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      return true;
    default:
      return false;
  }
}

Device_DebugEvents Sdl_DebugWindow::TakeEvents() {
  return std::exchange(events_, {});
}

void Sdl_DebugWindow::DrawPanel(SDL_Renderer* renderer, const SDL_Rect& dst) {
  if (!panel_ || !renderer) return;
  const SDL_Rect area{dst.x + dst.w * 2 / 3, dst.y, dst.w - dst.w * 2 / 3, dst.h};
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 160);
  SDL_RenderFillRect(renderer, &area);
  if (pixels_.empty()) return;
  if (textureOwner_ != renderer) DropTexture();
  if (!texture_) {
    texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width_, height_);
    if (!texture_) return;
    textureOwner_ = renderer;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(texture_, 200);
    textureStale_ = true;
  }
  int w = 0, h = 0;
  SDL_QueryTexture(texture_, nullptr, nullptr, &w, &h);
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
}

void Sdl_DebugWindow::DropTexture() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  textureOwner_ = nullptr;
  textureStale_ = true;
}
