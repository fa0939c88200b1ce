#include "platform/sdl_msgbox.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/msgbox_view.h"
#include "platform/sdl_wait.h"

namespace {

class BoxWindow {
 public:
  BoxWindow(SDL_Window* owner, const std::string& caption, int width, int height) {
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (owner) {
      int ox = 0, oy = 0, ow = 0, oh = 0;
      SDL_GetWindowPosition(owner, &ox, &oy);
      SDL_GetWindowSize(owner, &ow, &oh);
      x = std::max(0, ox + (ow - width) / 2);
      y = std::max(0, oy + (oh - height) / 2);
    }
    window_ = SDL_CreateWindow(caption.c_str(), x, y, width, height, SDL_WINDOW_HIDDEN);
    if (!window_) return;
    id_ = SDL_GetWindowID(window_);
    // Where the window system knows the relation, the box stays over the game window.
    if (owner) SDL_SetWindowModalFor(window_, owner);
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
  }
  ~BoxWindow() {
    if (window_) SDL_DestroyWindow(window_);
  }
  BoxWindow(const BoxWindow&) = delete;
  BoxWindow& operator=(const BoxWindow&) = delete;

  bool ok() const { return window_ != nullptr; }
  SDL_Window* window() const { return window_; }
  Uint32 id() const { return id_; }

  void Show(const MsgBox_View& view) {
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) return;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(view.argb.data()), view.width, view.height, 32, view.width * 4,
        SDL_PIXELFORMAT_ARGB8888);
    if (!source) return;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(window_);
  }

 private:
  SDL_Window* window_ = nullptr;
  Uint32 id_ = 0;
};

// Keys, text, the mouse and touches; a changed keyboard layout is news for the game.
bool IsInput(Uint32 type) {
  return (type >= SDL_KEYDOWN && type < SDL_JOYAXISMOTION && type != SDL_KEYMAPCHANGED) ||
         type == SDL_FINGERDOWN || type == SDL_FINGERUP || type == SDL_FINGERMOTION;
}

int ButtonAt(const MsgBox_View& view, int x, int y) {
  for (int i = 0; i < view.buttonCount; ++i) {
    if (view.buttons[static_cast<size_t>(i)].Holds(x, y)) return i;
  }
  return -1;
}

}  // namespace

int Sdl_ShowMessageBox(SDL_Window* owner, std::string_view caption, std::string_view text,
                       int buttons, const MsgBox_Labels& labels) {
  const std::string body(text);
  // The display the box comes up on: the game window's, else the first.
  const int display = owner ? std::max(0, SDL_GetWindowDisplayIndex(owner)) : 0;
  SDL_Rect bounds{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(display, &bounds);
  const int limit = MsgBox_TextWidthLimit(bounds.w);
  MsgBox_View view;
  int focused = 0, pressed = -1;
  if (!MsgBox_Draw(body, buttons, labels, focused, pressed, limit, view)) return -1;
  BoxWindow box(owner, std::string(caption), view.width, view.height);
  if (!box.ok()) return -1;
  const Uint32 ownerId = owner ? SDL_GetWindowID(owner) : 0;
  const int cancel = view.buttonCount == 2 ? 2 : 1;
  std::vector<SDL_Event> kept;
  box.Show(view);
  // Only a key pressed while the box shows answers it: the Enter that answered the box
  // before, still held, is not this one's answer when the X server repeats it.
  Sdl_ModalKeys keys(box.window());
  int result = 0;
  bool ending = false;
  while (result == 0 && !ending) {
    SDL_Event e;
    Sdl_WaitEvent(box.window(), e, &keys);
    const int before = focused * 8 + pressed;
    switch (e.type) {
      case SDL_QUIT:
        // Asked to end the program (a signal, the session ending): nobody may be there to
        // answer, so the box gives way at once and the game hears the request as well.
        kept.push_back(e);
        ending = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID != box.id()) {
          kept.push_back(e);  // the game window's close, too, waits for the answer
        } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          result = cancel;
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   e.window.event == SDL_WINDOWEVENT_SHOWN) {
          box.Show(view);
        }
        break;
      case SDL_KEYDOWN:
        // The box is modal: keys typed into the game window while it shows are its own. A
        // key acts once a press, not again as it repeats.
        if ((e.key.windowID != box.id() && e.key.windowID != ownerId) || e.key.repeat ||
            keys.HeldFromBefore(e.key.keysym.sym)) {
          break;
        }
        switch (e.key.keysym.sym) {
          case SDLK_RETURN:
          case SDLK_KP_ENTER:
          case SDLK_SPACE:
            result = focused + 1;
            break;
          case SDLK_ESCAPE:
            result = cancel;
            break;
          case SDLK_LEFT:
          case SDLK_UP:
            focused = (focused + view.buttonCount - 1) % view.buttonCount;
            break;
          case SDLK_RIGHT:
          case SDLK_DOWN:
          case SDLK_TAB:
            focused = (focused + 1) % view.buttonCount;
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.windowID == box.id() && e.button.button == SDL_BUTTON_LEFT) {
          pressed = ButtonAt(view, e.button.x, e.button.y);
          if (pressed >= 0) focused = pressed;
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.windowID == box.id() && e.button.button == SDL_BUTTON_LEFT) {
          if (pressed >= 0 && ButtonAt(view, e.button.x, e.button.y) == pressed) {
            result = pressed + 1;
          }
          pressed = -1;
        }
        break;
      default:
        // Input meant for the game waits out the box; the rest goes back to the game.
        if (!IsInput(e.type)) kept.push_back(e);
        break;
    }
    if (result == 0 && focused * 8 + pressed != before) {
      MsgBox_Draw(body, buttons, labels, focused, pressed, limit, view);
      box.Show(view);
    }
  }
  for (SDL_Event& e : kept) SDL_PushEvent(&e);
  return ending ? 0 : result;
}
