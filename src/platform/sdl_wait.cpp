// Compiled on its own: the X11 headers behind SDL_syswm.h define None, True, Success and the
// like as macros.
#include "platform/sdl_wait.h"

#include <poll.h>

#include <SDL2/SDL_syswm.h>

#include <array>
#include <iterator>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/keysym.h>

#include "platform/shared_library.h"
#endif

namespace {

// The longest sleep between two looks at SDL's queue: short beside what a player notices
// (an end request answered, a pad's button), long enough to keep an idle wait below 20
// wake-ups a second with room for the window system's own events.
constexpr int kLookMs = 60;

#if defined(SDL_VIDEO_DRIVER_X11)
// The X server's connection behind `window`; null under another video driver.
Display* XDisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
      info.subsystem == SDL_SYSWM_X11) {
    return info.info.x11.display;
  }
  return nullptr;
}

// The two calls of Xlib that read the keys. SDL opens Xlib itself, for its own use only, so
// the program is not linked against it: its windows are on X11 when these are asked for, and
// the library is loaded already.
struct XlibKeys {
  Sys_SharedLibrary library{"libX11.so.6", "libX11.so"};
  decltype(&XQueryKeymap) queryKeymap = nullptr;
  decltype(&XKeysymToKeycode) keysymToKeycode = nullptr;
};

const XlibKeys& Xlib() {
  static const XlibKeys xlib = [] {
    XlibKeys x;
    Sys_SymbolBinder bind;
    bind(x.library, "XQueryKeymap", x.queryKeymap);
    bind(x.library, "XKeysymToKeycode", x.keysymToKeycode);
    if (!bind.Ok()) x.queryKeymap = nullptr;
    return x;
  }();
  return xlib;
}

// The keys a box answers to, with their X key symbols.
struct KeySymbol {
  SDL_Keycode key;
  KeySym symbol;
};
constexpr KeySymbol kKeySymbols[] = {
    {SDLK_RETURN, XK_Return}, {SDLK_KP_ENTER, XK_KP_Enter}, {SDLK_SPACE, XK_space},
    {SDLK_ESCAPE, XK_Escape}, {SDLK_TAB, XK_Tab},           {SDLK_LEFT, XK_Left},
    {SDLK_UP, XK_Up},         {SDLK_RIGHT, XK_Right},       {SDLK_DOWN, XK_Down}};

#endif

// The file descriptor of the X server's connection behind `window`; -1 under another video
// driver.
int DisplayConnection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (Display* display = XDisplayOf(window)) return ConnectionNumber(display);
#endif
  return -1;
}

}  // namespace

Sdl_ModalKeys::Sdl_ModalKeys(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  static_assert(std::size(kKeySymbols) <= std::tuple_size_v<decltype(codes_)>);
  if (Display* display = XDisplayOf(window); display != nullptr && Xlib().queryKeymap) {
    display_ = display;
    for (size_t i = 0; i < std::size(kKeySymbols); ++i) {
      codes_[i] = Xlib().keysymToKeycode(display, kKeySymbols[i].symbol);
    }
  }
#else
  (void)window;
#endif
  held_ = reading_ = Read();
  // The reading is a round trip: every event from before it has reached Xlib's queue, and
  // the pump brings it to SDL's, where the presses among them are dropped.
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_KEYDOWN);
}

bool Sdl_ModalKeys::HeldFromBefore(SDL_Keycode key) const {
#if defined(SDL_VIDEO_DRIVER_X11)
  for (size_t i = 0; i < std::size(kKeySymbols); ++i) {
    if (kKeySymbols[i].key == key) return (held_ >> i & 1u) != 0;
  }
#else
  (void)key;
#endif
  return false;
}

void Sdl_ModalKeys::BeforeLook() {
  if (held_ == 0) return;
  // The events queued before the last reading come to SDL's queue at the first pump after
  // it; once the queue is empty they have all been taken, with the keys held as before. What
  // that reading found up was let go before any event still to come, so a press of it now is
  // a new one; a key let go and pressed again between two readings stays held (the press is
  // lost, never a repeat taken).
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
  held_ &= reading_;
  if (held_ != 0) reading_ = Read();
}

uint32_t Sdl_ModalKeys::Read() const {
  uint32_t down = 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (display_ == nullptr) return 0;
  char keymap[32] = {};
  Xlib().queryKeymap(static_cast<Display*>(display_), keymap);
  for (size_t i = 0; i < codes_.size(); ++i) {
    const uint8_t code = codes_[i];
    if (code != 0 && (static_cast<unsigned char>(keymap[code / 8]) >> (code % 8) & 1u) != 0) {
      down |= 1u << i;
    }
  }
#endif
  return down;
}

void Sdl_WaitEvent(SDL_Window* window, SDL_Event& event, Sdl_ModalKeys* keys) {
  const int connection = DisplayConnection(window);
  // Each look pumps SDL's events, which reads everything the X server has sent (Xlib's own
  // queue is empty afterwards) and flushes our requests to it: sleeping on the connection
  // then misses nothing and leaves nothing unsent.
  for (;;) {
    if (keys != nullptr) keys->BeforeLook();
    if (SDL_PollEvent(&event) != 0) return;
    if (connection < 0) {
      SDL_Delay(kLookMs);
      continue;
    }
    pollfd ready{connection, POLLIN, 0};
    // A signal ends the sleep early (EINTR): the next look finds SDL's quit request. A
    // connection in error would end every sleep at once: the looks are then paced.
    if (poll(&ready, 1, kLookMs) > 0 && (ready.revents & POLLIN) == 0) SDL_Delay(kLookMs);
  }
}
