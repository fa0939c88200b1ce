// Compiled on its own: the X11 headers behind SDL_syswm.h define None, True, Success and the
// like as macros.
#include "platform/sdl_wait.h"

#include <poll.h>

#include <SDL2/SDL_syswm.h>

namespace {

// The longest sleep between two looks at SDL's queue: short beside what a player notices
// (an end request answered, a pad's button), long enough to keep an idle wait below 20
// wake-ups a second with room for the window system's own events.
constexpr int kLookMs = 60;

// The file descriptor of the X server's connection behind `window`; -1 under another video
// driver.
int DisplayConnection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
      info.subsystem == SDL_SYSWM_X11 && info.info.x11.display != nullptr) {
    return ConnectionNumber(info.info.x11.display);
  }
#endif
  return -1;
}

}  // namespace

void Sdl_WaitEvent(SDL_Window* window, SDL_Event& event) {
  const int connection = DisplayConnection(window);
  // Each look pumps SDL's events, which reads everything the X server has sent (Xlib's own
  // queue is empty afterwards) and flushes our requests to it: sleeping on the connection
  // then misses nothing and leaves nothing unsent.
  while (SDL_PollEvent(&event) == 0) {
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
