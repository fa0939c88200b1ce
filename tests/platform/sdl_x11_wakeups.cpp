#include "sdl_x11_wakeups.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace {

// SDL's wake-up is a synthetic client message of format 8 (the window manager's messages
// have format 32).
int CountWakeup(void* count, SDL_Event* e) {
  if (e->type != SDL_SYSWMEVENT || e->syswm.msg == nullptr ||
      e->syswm.msg->subsystem != SDL_SYSWM_X11) {
    return 1;
  }
  const XEvent& x = e->syswm.msg->msg.x11.event;
  if (x.type == ClientMessage && x.xclient.send_event && x.xclient.format == 8) {
    ++*static_cast<int*>(count);
  }
  return 1;
}

}  // namespace

void CountSdlWakeups(int* count) {
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  SDL_AddEventWatch(CountWakeup, count);
}
