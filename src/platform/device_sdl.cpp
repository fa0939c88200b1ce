// The SDL2 device: one window, the frame streamed to one texture and scaled to the window
// with its aspect kept (whole-number scales in full screen where one fits), keyboard,
// mouse, game controllers, message boxes and the clipboard. Given a key script, it also
// plays the script's keys and text on the headless device's virtual clock (device_script.h).
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/device_backend.h"
#include "platform/device_script.h"
#include "platform/inp_internal.h"
#include "platform/log.h"
#include "platform/sdl_debug_window.h"
#include "platform/sdl_input_read.h"
#include "platform/sdl_msgbox.h"
#include "platform/sdl_video.h"
#include "platform/sdl_wait.h"
#include "platform/sdl_window_place.h"
#include "platform/snd_output.h"
#include "platform/win.h"

namespace {

int FloorDiv(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

class SdlDevice final : public Device_Backend {
 public:
  explicit SdlDevice(std::unique_ptr<Device_ScriptedRun> script)
      : mainThread_(std::this_thread::get_id()), script_(std::move(script)) {}
  ~SdlDevice() override { End(); }

  bool IsHeadless() const override { return false; }

  bool Init() override {
    if (window_) return true;
    std::string why;
    if (!StartVideo(why)) return Fail(why);
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) controllers_ = true;

    Uint32 flags = SDL_WINDOW_SHOWN;
    if (window.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (window.styleMode == 2) flags |= SDL_WINDOW_BORDERLESS;
    if (!window.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int display = std::max(window.displayIndex, 0);
    if (display >= SDL_GetNumVideoDisplays()) display = 0;
    int x = window.positionSet ? window.x : SDL_WINDOWPOS_CENTERED_DISPLAY(display);
    int y = window.positionSet ? window.y : SDL_WINDOWPOS_CENTERED_DISPLAY(display);
    window_ = SDL_CreateWindow(window.title.c_str(), x, y, WindowWidth(), WindowHeight(), flags);
    if (!window_) return Fail(std::string("cannot open the window: ") + SDL_GetError());
    CreateRenderer();
    if (!renderer_) return Fail(std::string("cannot draw into the window: ") + SDL_GetError());
    windowId_ = SDL_GetWindowID(window_);
    place_.Start(Shape());
    SetIcon();
    SDL_ShowCursor(window.cursorShown ? SDL_ENABLE : SDL_DISABLE);
    active_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    input_.ReadLayout();
    SDL_StopTextInput();  // SDL starts with text input on; it is on only while a field is
    textInput_ = false;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    SndOut_SdlStart();
    return true;
  }

  void BeginPass() override {
    if (script_) script_->BeginPass();
    SndOut_SdlPass();
  }

  void End() override {
    if (script_) script_->WriteShot();
    SndOut_SdlEnd();
    debug_.Close();
    for (Pad& p : pads_) ClosePad(p);
    pads_.clear();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    controllers_ = false;
    if (videoRefs_ == 0) return;
    for (; videoRefs_ > 0; --videoRefs_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // When no other family (sound) still uses SDL, end it whole: that also closes its
    // desktop-bus connection.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }

  int ProcessMessages() override { return Check(std::nullopt); }
  int64_t BusyWaitEnd(int64_t dueMicros) override {
    return script_ ? script_->BusyWaitEnd(dueMicros) : dueMicros;
  }
  int ProcessMessagesToward(int64_t endMicros) override { return Check(endMicros); }
  int Check(std::optional<int64_t> waitEndMicros) {
    if (script_) {
      script_->MessageCheck(waitEndMicros);
      if (script_->BudgetSpent()) ending_ = true;
    }
    if (!window_) return ending_ ? 1 : 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    place_.Keep(window_);
    // An inactive window that must not run in the background waits here for its focus.
    while (!ending_ && !active_ && !debug_.HasFocus() && !window.runInBackground) {
      Sdl_WaitEvent(window_, e);
      Handle(e);
    }
    UpdateTextInput();
    return ending_ ? 1 : 0;
  }

  // The system's monotonic clock, which does not start over with the program: the game's
  // first random seed is a reading of it, so every start plays other random numbers. A
  // script's run reads the virtual clock instead, and so draws the headless run's numbers.
  int64_t NowMicros() override { return script_ ? script_->NowMicros() : RealMicros(); }

  void Wait(int ms) override {
    if (!script_) {
      WaitUntil(RealMicros() + int64_t{ms} * 1000);
      return;
    }
    // A script's run moves its clock on, and real time follows it: the window plays at the
    // game's pace. A run that fell behind (a slow start, a slow frame) goes on from where it
    // is instead of hurrying through the frames it missed.
    script_->Wait(ms);
    const int64_t now = RealMicros();
    const int64_t due = paceReal_ + (script_->NowMicros() - paceVirtual_);
    if (paceReal_ == 0 || now > due + kScriptLagMicros) {
      paceReal_ = now;
      paceVirtual_ = script_->NowMicros();
      return;
    }
    WaitUntil(due);
  }

  // Waits until the real clock reads `end` (µs).
  void WaitUntil(int64_t end) {
    // Slices, so that the window keeps answering the desktop while the game waits.
    for (int64_t now = RealMicros(); now < end; now = RealMicros()) {
      if (window_ && std::this_thread::get_id() == mainThread_) SDL_PumpEvents();
      int64_t slice = std::min<int64_t>(end - now, 10000);
      std::this_thread::sleep_for(std::chrono::microseconds(slice));
    }
  }

  void Present(const uint32_t* argb, int width, int height, int pitchPixels) override {
    if (!renderer_) return;
    if (!texture_ || width != textureWidth_ || height != textureHeight_) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   width, height);
      if (!texture_) return;
      SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
      textureWidth_ = width;
      textureHeight_ = height;
    }
    SDL_SetTextureScaleMode(texture_, window.bilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_UpdateTexture(texture_, nullptr, argb, pitchPixels * 4);
    SDL_Rect dst = Destination(width, height);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    debug_.DrawPanel(renderer_, dst);
    if (script_) KeepFrame(argb, width, height, pitchPixels, dst);
    SDL_RenderPresent(renderer_);
  }

  void ReadKeys(uint8_t keys[256]) override {
    input_.TakeKeys(keys);
    if (!script_) return;
    for (int k : script_->input().keys) {
      if (k >= 0 && k < 256) keys[k] = 1;
    }
  }

  void MousePos(int& x, int& y) override {
    int gx = 0, gy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    if (!window_) {
      x = gx, y = gy;
      return;
    }
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window_, &wx, &wy);
    int px = 0, py = 0;
    ToOutputPixels(gx - wx, gy - wy, px, py);
    SDL_Rect dst = Destination(window.screenWidth, window.screenHeight);
    x = FloorDiv((px - dst.x) * window.screenWidth, std::max(dst.w, 1));
    y = FloorDiv((py - dst.y) * window.screenHeight, std::max(dst.h, 1));
  }

  void WarpMouse(int x, int y) override {
    if (!window_) return;
    SDL_Rect dst = Destination(window.screenWidth, window.screenHeight);
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    int px = dst.x + x * dst.w / std::max(window.screenWidth, 1);
    int py = dst.y + y * dst.h / std::max(window.screenHeight, 1);
    SDL_WarpMouseInWindow(window_, px * ww / std::max(ow, 1), py * wh / std::max(oh, 1));
  }

  void TextInputAt(int x, int y, int height) override {
    if (!window_ || !renderer_) return;
    SDL_Rect dst = Destination(window.screenWidth, window.screenHeight);
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const int sw = std::max(window.screenWidth, 1), sh = std::max(window.screenHeight, 1);
    SDL_Rect at;
    at.x = (dst.x + x * dst.w / sw) * ww / std::max(ow, 1);
    at.y = (dst.y + y * dst.h / sh) * wh / std::max(oh, 1);
    at.w = 1;
    at.h = std::max(1, height * dst.h / sh * wh / std::max(oh, 1));
    SDL_SetTextInputRect(&at);
  }

  int MouseButtons() override {
    const int buttons = input_.TakeButtons();
    return debug_.HoldsMouse() ? 0 : buttons;  // a click in the debug window is no game input
  }

  int TakeWheel() override { return std::exchange(wheel_, 0); }

  int TouchCount() override {
    if (!window_ || SDL_GetNumTouchDevices() < 1) return 0;
    return std::max(SDL_GetNumTouchFingers(SDL_GetTouchDevice(0)), 0);
  }

  bool TouchPoint(int index, int& x, int& y, int& id) override {
    if (index >= TouchCount()) return false;
    SDL_Finger* f = SDL_GetTouchFinger(SDL_GetTouchDevice(0), index);
    if (!f) return false;
    // Fingers come in fractions of the window; the window's output holds the frame at dst.
    int ow = 1, oh = 1;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    SDL_Rect dst = Destination(window.screenWidth, window.screenHeight);
    int px = static_cast<int>(f->x * ow), py = static_cast<int>(f->y * oh);
    x = FloorDiv((px - dst.x) * window.screenWidth, std::max(dst.w, 1));
    y = FloorDiv((py - dst.y) * window.screenHeight, std::max(dst.h, 1));
    id = static_cast<int>(f->id);
    return true;
  }

  Device_PadRaw ReadPad(int pad) override;

  // The game runs on while the author works in its debug window.
  bool IsActive() override { return window_ ? active_ || debug_.HasFocus() : false; }
  bool IsEnding() override { return ending_; }

  void WindowChanged(Device_WindowChange what) override;

  void ReadWindowPosition(int& x, int& y) override {
    if (window_) {
      SDL_GetWindowPosition(window_, &x, &y);
    } else {
      x = window.x, y = window.y;
    }
  }

  int DisplayCount() override {
    if (!EnsureVideo()) return 1;
    return std::max(SDL_GetNumVideoDisplays(), 1);
  }

  bool DisplayRect(int index, Device_Rect& out, bool usable) override {
    if (!EnsureVideo()) return Device_Backend::DisplayRect(index, out, usable);
    SDL_Rect r;
    if ((usable ? SDL_GetDisplayUsableBounds(index, &r) : SDL_GetDisplayBounds(index, &r)) != 0) {
      return false;
    }
    out = {r.x, r.y, r.x + r.w, r.y + r.h};
    return true;
  }

  void CursorDesktopPos(int& x, int& y) override {
    if (!EnsureVideo()) return Device_Backend::CursorDesktopPos(x, y);
    SDL_GetGlobalMouseState(&x, &y);
  }

  int DesktopColorBits() override {
    SDL_DisplayMode mode;
    if (!EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 32;
    // Four bytes a pixel is a 32-bit desktop, whether SDL counts the padding byte or not.
    return SDL_BYTESPERPIXEL(mode.format) == 4 ? 32 : SDL_BITSPERPIXEL(mode.format);
  }

  bool DebugWindowOpen(const Device_Rect& place, const Device_Rect& saveButton,
                       std::string_view title, const std::vector<Device_Rect>& hot) override {
    if (!window_) return false;
    return debug_.Open(place, saveButton, hot, title, window_, !window.windowed);
  }
  void DebugWindowPresent(const uint32_t* argb, int width, int height,
                          std::string_view text) override {
    debug_.Present(argb, width, height);
  }
  void DebugWindowClose() override { debug_.Close(); }
  Device_DebugEvents DebugWindowTakeEvents() override { return debug_.TakeEvents(); }

  bool WindowOuterRect(Device_Rect& out) override {
    if (!WindowClientRect(out)) return false;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) {
      top = left = bottom = right = 0;  // no frame known (no window manager)
    }
    out = {out.left - left, out.top - top, out.right + right, out.bottom + bottom};
    return true;
  }
  bool WindowClientRect(Device_Rect& out) override {
    if (!window_) return false;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    out = {x, y, x + w, y + h};
    return true;
  }

  bool OpenWithDesktop(const std::string& absolutePath) override {
    if (!EnsureVideo()) return false;
    std::string url = "file://";
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : absolutePath) {
      const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                         c == '~';
      if (plain) {
        url += static_cast<char>(c);
      } else {
        url += '%';
        url += kHex[c >> 4];
        url += kHex[c & 15];
      }
    }
    // SDL forks to start the opener: the fork handler of Sys_IgnoreFileSizeSignal gives the
    // child SIGXFSZ's default action back before it execs (platform/started_programs.h).
    return SDL_OpenURL(url.c_str()) == 0;
  }

  int MessageBox(std::string_view caption, std::string_view text, int buttons,
                 const MsgBox_Labels& labels) override {
    // Once the program is asked to end from outside, no box waits for an answer that may
    // never come (the caller keeps the text): the exit goes on. A user who closed the game
    // window is there, and sees the boxes of the exit as before.
    if (quitRequested_) return 0;
    // Drawn by the player's own font code: the window system's boxes cannot show what their
    // fonts lack. Without a display the text goes where it is still seen.
    const int result =
        EnsureVideo() ? Sdl_ShowMessageBox(window_, caption, text, buttons, labels) : -1;
    if (result == 0) ending_ = quitRequested_ = true;  // asked to end while the box waited
    if (result < 0) {
      std::fprintf(stderr, "[message box] %s: %s\n", std::string(caption).c_str(),
                   std::string(text).c_str());
      return 1;
    }
    return result;
  }

  bool SetClipboardText(std::string_view utf8) override {
    if (!EnsureVideo()) return false;
    return SDL_SetClipboardText(std::string(utf8).c_str()) == 0;
  }

  void OnExit(int& code) override {
    if (script_) script_->WriteShot();
  }

 private:
  struct Pad {
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
  };

  // What the program made of the window last. The window is set a hair larger than the rate
  // it goes to first (a thousandth, or a hundredth), so that a window manager that kept the
  // old size still sees a change: that step counts as the size it leads to, or the window
  // would leave its own size and come back to it within one key.
  Sdl_WindowShape Shape() const {
    constexpr double kHair = 0.015;
    if (!window.windowed || window.maximized) return Sdl_WindowShape::Filled;
    return std::abs(window.sizeRateX - 1.0) < kHair && std::abs(window.sizeRateY - 1.0) < kHair
               ? Sdl_WindowShape::OwnSize
               : Sdl_WindowShape::OtherSize;
  }

  int WindowWidth() const {
    return std::max(1, static_cast<int>(std::lround(window.screenWidth * window.sizeRateX)));
  }
  int WindowHeight() const {
    return std::max(1, static_cast<int>(std::lround(window.screenHeight * window.sizeRateY)));
  }

  // Without a graphics device, OpenGL is a software rasterizer whose start (its shader
  // compiler, a thread for every core) delays the first frame by half a second and more;
  // SDL's own software renderer streams and scales the frame just as well.
  static bool HaveGraphicsDevice() {
    std::error_code ec;
    return std::filesystem::exists("/dev/dri", ec);
  }

  void CreateRenderer() {
    renderer_ = nullptr;
    if (!window.softwareRenderer && HaveGraphicsDevice()) {
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    }
    // The software renderer draws into the window's own surface: without this SDL would
    // start OpenGL just to ask whether it should back that surface with a texture.
    if (!renderer_) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    SDL_RendererInfo info;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
      Log_Add(std::string("renderer: ") + info.name + "\n");
    }
  }

  static int64_t RealMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  // The frame shown, for the script's shots: when a shot wants it, as the window's back
  // buffer holds it (read back before it is shown).
  void KeepFrame(const uint32_t* argb, int width, int height, int pitchPixels,
                 const SDL_Rect& dst) {
    if (script_->config().shotPath.empty()) return;
    if (script_->ShotWanted()) {
      shown_.resize(static_cast<size_t>(dst.w) * dst.h);
      if (SDL_RenderReadPixels(renderer_, &dst, SDL_PIXELFORMAT_ARGB8888, shown_.data(),
                               dst.w * 4) == 0) {
        script_->Presented(shown_.data(), dst.w, dst.h, dst.w);
        return;
      }
      std::fprintf(stderr, "cannot read the window back: %s\n", SDL_GetError());
    }
    script_->Presented(argb, width, height, pitchPixels);
  }

  // SDL's video on a driver that shows a window, one reference more. A refusal is kept: the
  // boxes and queries after it go without video at once, and the window's start reports it.
  bool StartVideo(std::string& why) {
    if (videoRefusal_.empty() && Sdl_StartVideo(videoRefusal_)) {
      ++videoRefs_;
      return true;
    }
    why = videoRefusal_;
    return false;
  }

  bool EnsureVideo() {
    if (videoRefs_ > 0) return true;
    std::string why;
    return StartVideo(why);
  }

  // The window's start failed: the reason goes to stderr and to Sys_InitFailure (the start-up
  // box shows it), and nothing is left half made.
  bool Fail(const std::string& why) {
    initFailure = why;
    std::fprintf(stderr, "Error!: %s\n", why.c_str());
    End();
    return false;
  }

  // Window coordinates to renderer output pixels (they differ on high-density displays).
  void ToOutputPixels(int wx, int wy, int& px, int& py) {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    px = FloorDiv(wx * ow, std::max(ww, 1));
    py = FloorDiv(wy * oh, std::max(wh, 1));
  }

  // Where a frame of width x height goes in the output: the largest size of the same aspect
  // that fits, centred; in full screen the largest whole-number scale when one fits.
  SDL_Rect Destination(int width, int height) {
    int ow = width, oh = height;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    double fit = std::min(static_cast<double>(ow) / width, static_cast<double>(oh) / height);
    if (!window.windowed && fit >= 1.0) fit = std::floor(fit);
    int w = std::max(1, static_cast<int>(std::lround(width * fit)));
    int h = std::max(1, static_cast<int>(std::lround(height * fit)));
    return SDL_Rect{(ow - w) / 2, (oh - h) / 2, w, h};
  }

  void Handle(const SDL_Event& e) {
    if (debug_.Handle(e)) return;
    input_.Note(e, windowId_);
    switch (e.type) {
      case SDL_QUIT:
        // SDL's quit follows the close of the last window too; without one it comes from
        // outside (a signal, the session ending), and nobody may be there to answer a box.
        if (!windowClosed_) quitRequested_ = true;
        ending_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID != windowId_) break;  // a second window never ends the game
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            ending_ = windowClosed_ = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            active_ = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            active_ = false;
            input_.Forget();
            break;
          // The program's own maximise and restore told the hook already (WindowChanged);
          // only the user's reach it from here.
          case SDL_WINDOWEVENT_MAXIMIZED:
            if (!window.maximized) {
              window.maximized = true;
              Win_CallMessageHook(0x0112, 0xF030);
            }
            break;
          case SDL_WINDOWEVENT_RESTORED:
            if (window.maximized) {
              window.maximized = false;
              Win_CallMessageHook(0x0112, 0xF120);
            }
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // A window the user resized has the rate of its new size; full screen and a
            // maximised window keep the rate the window returns to.
            if (window.windowed && !window.maximized && window.screenWidth > 0 &&
                window.screenHeight > 0) {
              window.sizeRateX = static_cast<double>(e.window.data1) / window.screenWidth;
              window.sizeRateY = static_cast<double>(e.window.data2) / window.screenHeight;
            }
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEWHEEL:
        wheel_ += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        break;
      case SDL_JOYDEVICEADDED:
        OpenPad(e.jdevice.which);
        break;
      case SDL_JOYDEVICEREMOVED:
        for (auto it = pads_.begin(); it != pads_.end(); ++it) {
          if (it->id == e.jdevice.which) {
            ClosePad(*it);
            pads_.erase(it);
            break;
          }
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        // The texture is gone with the device; the next present makes it again. The game's
        // images live in memory and lose nothing: only a lost device, which takes the
        // renderer with it, tells the game (its restore runs in place).
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = nullptr;
        debug_.DropTexture();
        if (e.type == SDL_RENDER_DEVICE_RESET) {
          SDL_DestroyRenderer(renderer_);
          CreateRenderer();
          Device_CallRestoreCallback();
        }
        break;
      case SDL_KEYMAPCHANGED:
        input_.ReadLayout();
        break;
      case SDL_TEXTINPUT:
        InpInternal_Composition({});
        InpInternal_TextTyped(e.text.text);
        break;
      case SDL_TEXTEDITING:
        InpInternal_Composition(e.edit.text);
        break;
      case SDL_KEYDOWN:
        if (!InpInternal_TextInputActive()) break;
        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
          InpInternal_EditKeyPressed(InpInternal_EditKey::Enter);
        } else if (e.key.keysym.sym == SDLK_ESCAPE) {
          InpInternal_EditKeyPressed(InpInternal_EditKey::Escape);
        } else if (e.key.keysym.sym == SDLK_BACKSPACE) {
          InpInternal_EditKeyPressed(InpInternal_EditKey::Backspace);
        }
        break;
      default:
        break;
    }
  }

  void UpdateTextInput() {
    bool want = InpInternal_TextInputActive();
    if (want != textInput_) {
      want ? SDL_StartTextInput() : SDL_StopTextInput();
      textInput_ = want;
    }
  }

  void OpenPad(int deviceIndex) {
    if (!controllers_) return;
    Pad p;
    if (SDL_IsGameController(deviceIndex)) {
      p.controller = SDL_GameControllerOpen(deviceIndex);
      p.joystick = p.controller ? SDL_GameControllerGetJoystick(p.controller) : nullptr;
    } else {
      p.joystick = SDL_JoystickOpen(deviceIndex);
    }
    if (!p.joystick) return;
    p.id = SDL_JoystickInstanceID(p.joystick);
    for (const Pad& q : pads_) {
      if (q.id == p.id) {
        ClosePad(p);
        return;
      }
    }
    pads_.push_back(p);
  }

  static void ClosePad(Pad& p) {
    if (p.controller) {
      SDL_GameControllerClose(p.controller);
    } else if (p.joystick) {
      SDL_JoystickClose(p.joystick);
    }
    p = Pad{};
  }

  void SetIcon() {
    // The built-in icon: a framed diamond, drawn here so that no file is needed.
    constexpr int kSize = 32;
    std::vector<uint32_t> pixels(kSize * kSize);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        int d = std::abs(x * 2 - kSize + 1) + std::abs(y * 2 - kSize + 1);
        bool frame = x < 2 || y < 2 || x >= kSize - 2 || y >= kSize - 2;
        pixels[y * kSize + x] = frame ? 0xFF20304Au : d < kSize - 4 ? 0xFFE8B040u : 0xFF3A5A8Cu;
      }
    }
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kSize, kSize, 32,
                                                           kSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }

  std::thread::id mainThread_;  // SDL's events belong to the thread that made the device
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  Uint32 windowId_ = 0;
  int videoRefs_ = 0;
  std::string videoRefusal_;  // why SDL's video cannot serve, once known
  bool controllers_ = false;
  bool ending_ = false;
  bool windowClosed_ = false;   // the user closed the game window
  bool quitRequested_ = false;  // asked to end from outside: no box waits from then on
  bool active_ = false;
  bool textInput_ = false;
  int wheel_ = 0;
  std::vector<Pad> pads_;
  Sdl_InputRead input_;  // the keys and mouse buttons a read gets
  Sdl_DebugWindow debug_;
  Sdl_WindowPlace place_;
  std::unique_ptr<Device_ScriptedRun> script_;  // a key script's run, or none
  // A script's run: the real and the virtual clock at the moment its pace was set.
  static constexpr int64_t kScriptLagMicros = 50'000;
  int64_t paceReal_ = 0;
  int64_t paceVirtual_ = 0;
  std::vector<uint32_t> shown_;  // a frame read back from the window
};

Device_PadRaw SdlDevice::ReadPad(int pad) {
  Device_PadRaw raw;
  if (pad < 1 || pad > static_cast<int>(pads_.size())) return raw;
  const Pad& p = pads_[pad - 1];
  raw.present = true;
  static const int kHatAngles[16] = {-1,    0,     9000, 4500, 18000, -1, 13500, -1,
                                     27000, 31500, -1,   -1,   22500, -1, -1,    -1};
  if (p.controller) {
    // Laid out as a DirectInput driver shows such a pad: left stick X/Y, the triggers on
    // Z, the right stick on Rx/Ry, the cross as the first hat, then the face buttons.
    SDL_GameController* c = p.controller;
    auto axis = [c](SDL_GameControllerAxis a) { return int{SDL_GameControllerGetAxis(c, a)}; };
    auto button = [c](SDL_GameControllerButton b) {
      return SDL_GameControllerGetButton(c, b) != 0;
    };
    raw.axes[0] = axis(SDL_CONTROLLER_AXIS_LEFTX);
    raw.axes[1] = axis(SDL_CONTROLLER_AXIS_LEFTY);
    raw.axes[2] =
        std::clamp(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT) - axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT),
                   -32768, 32767);
    raw.axes[3] = axis(SDL_CONTROLLER_AXIS_RIGHTX);
    raw.axes[4] = axis(SDL_CONTROLLER_AXIS_RIGHTY);
    int hat = (button(SDL_CONTROLLER_BUTTON_DPAD_UP) ? SDL_HAT_UP : 0) |
              (button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) ? SDL_HAT_RIGHT : 0) |
              (button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) ? SDL_HAT_DOWN : 0) |
              (button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) ? SDL_HAT_LEFT : 0);
    raw.hats[0] = kHatAngles[hat & 15];
    const SDL_GameControllerButton kDirect[10] = {SDL_CONTROLLER_BUTTON_A,
                                                  SDL_CONTROLLER_BUTTON_B,
                                                  SDL_CONTROLLER_BUTTON_X,
                                                  SDL_CONTROLLER_BUTTON_Y,
                                                  SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                                  SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                                                  SDL_CONTROLLER_BUTTON_BACK,
                                                  SDL_CONTROLLER_BUTTON_START,
                                                  SDL_CONTROLLER_BUTTON_LEFTSTICK,
                                                  SDL_CONTROLLER_BUTTON_RIGHTSTICK};
    for (int i = 0; i < 10; ++i) raw.buttons[i] = button(kDirect[i]) ? 0x80 : 0;

    raw.hasX = true;
    raw.triggers[0] = axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT) * 255 / 32767;
    raw.triggers[1] = axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) * 255 / 32767;
    raw.thumbs[0] = raw.axes[0];
    raw.thumbs[1] = std::clamp(-raw.axes[1] - 1, -32768, 32767);  // up is positive here
    raw.thumbs[2] = raw.axes[3];
    raw.thumbs[3] = std::clamp(-raw.axes[4] - 1, -32768, 32767);
    const int kX[16] = {SDL_CONTROLLER_BUTTON_DPAD_UP,
                        SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                        SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                        SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                        SDL_CONTROLLER_BUTTON_START,
                        SDL_CONTROLLER_BUTTON_BACK,
                        SDL_CONTROLLER_BUTTON_LEFTSTICK,
                        SDL_CONTROLLER_BUTTON_RIGHTSTICK,
                        SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                        SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                        -1,
                        -1,
                        SDL_CONTROLLER_BUTTON_A,
                        SDL_CONTROLLER_BUTTON_B,
                        SDL_CONTROLLER_BUTTON_X,
                        SDL_CONTROLLER_BUTTON_Y};
    for (int i = 0; i < 16; ++i) {
      raw.xButtons[i] = kX[i] >= 0 && button(static_cast<SDL_GameControllerButton>(kX[i])) ? 1 : 0;
    }
    return raw;
  }
  SDL_Joystick* j = p.joystick;
  for (int i = 0; i < std::min(SDL_JoystickNumAxes(j), 8); ++i)
    raw.axes[i] = SDL_JoystickGetAxis(j, i);
  for (int i = 0; i < std::min(SDL_JoystickNumHats(j), 4); ++i) {
    raw.hats[i] = kHatAngles[SDL_JoystickGetHat(j, i) & 15];
  }
  for (int i = 0; i < std::min(SDL_JoystickNumButtons(j), 32); ++i) {
    raw.buttons[i] = SDL_JoystickGetButton(j, i) ? 0x80 : 0;
  }
  return raw;
}

void SdlDevice::WindowChanged(Device_WindowChange what) {
  // The hook hears of the program's own maximise and restore at once, as a system command
  // would tell it; the window manager's echo of it is passed over (Handle).
  if (what == Device_WindowChange::Maximize || what == Device_WindowChange::Restore) {
    window.maximized = what == Device_WindowChange::Maximize;
    Win_CallMessageHook(0x0112, window.maximized ? 0xF030 : 0xF120);
  }
  if (!window_) return;  // kept; applied when the window is made
  // Only the program's own changes of size and mode move the window back to a place; the
  // record already holds the shape they make.
  const bool reshapes = what == Device_WindowChange::Size || what == Device_WindowChange::Mode ||
                        what == Device_WindowChange::Maximize ||
                        what == Device_WindowChange::Restore;
  const Sdl_WindowShape shape = Shape();
  if (reshapes) place_.Leave(window_, shape);
  switch (what) {
    case Device_WindowChange::Title:
      SDL_SetWindowTitle(window_, window.title.c_str());
      break;
    case Device_WindowChange::Icon:
      SetIcon();
      break;
    case Device_WindowChange::Style:
      SDL_SetWindowBordered(window_, window.styleMode == 2 ? SDL_FALSE : SDL_TRUE);
      break;
    case Device_WindowChange::Size:
      if (window.windowed && !window.maximized) {
        SDL_SetWindowSize(window_, WindowWidth(), WindowHeight());
      }
      break;
    case Device_WindowChange::Position:
      place_.Placed();
      SDL_SetWindowPosition(window_, window.x, window.y);
      break;
    case Device_WindowChange::Resizable:
      SDL_SetWindowResizable(window_, window.resizable ? SDL_TRUE : SDL_FALSE);
      break;
    case Device_WindowChange::Display: {
      int display = std::max(window.displayIndex, 0);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                            SDL_WINDOWPOS_CENTERED_DISPLAY(display));
      break;
    }
    case Device_WindowChange::Mode:
      SDL_SetWindowFullscreen(window_, window.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      if (window.windowed) SDL_SetWindowSize(window_, WindowWidth(), WindowHeight());
      break;
    case Device_WindowChange::Cursor:
      SDL_ShowCursor(window.cursorShown ? SDL_ENABLE : SDL_DISABLE);
      break;
    case Device_WindowChange::Maximize:
      SDL_MaximizeWindow(window_);
      break;
    case Device_WindowChange::Restore:
      SDL_RestoreWindow(window_);
      break;
  }
  if (!reshapes) return;
  place_.Arrive(window_, shape);
  place_.Keep(window_);
}

}  // namespace

std::unique_ptr<Device_Backend> Device_MakeSdl() {
  std::unique_ptr<Device_ScriptedRun> script;
  if (const char* keys = std::getenv("PLAYER_HEADLESS_KEYS"); keys && *keys) {
    script = std::make_unique<Device_ScriptedRun>(Device_ScriptConfigFromEnvironment(0));
  }
  return std::make_unique<SdlDevice>(std::move(script));
}
