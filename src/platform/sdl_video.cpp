#include "platform/sdl_video.h"

#include <SDL2/SDL.h>

#include <cstdlib>

namespace {

constexpr const char* kHeadlessHint = "; to run without a display, set PLAYER_DEVICE=headless";

// SDL's drivers that draw nowhere ("evdev" is the dummy driver reading the console's keys).
// A console driver that does draw (KMSDRM) shows the game on the screen and is kept.
bool ShowsNoWindow(const char* driver) {
  for (const char* name : {"offscreen", "dummy", "evdev"}) {
    if (SDL_strcasecmp(driver, name) == 0) return true;
  }
  return false;
}

std::string DisplayNamed() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr) return "DISPLAY is not set";
  if (*display == '\0') return "DISPLAY is empty";
  return std::string("DISPLAY=\"") + display + "\"";
}

}  // namespace

bool Sdl_StartVideo(std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    why = std::string("cannot open the window: no video device (") + SDL_GetError() + ")" +
          kHeadlessHint;
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && !ShowsNoWindow(driver)) return true;

  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen != nullptr && *chosen != '\0') {
    why = std::string("cannot open the window: SDL_VIDEODRIVER=") + chosen +
          " chooses a video driver that shows no window" + kHeadlessHint;
  } else {
    why = "cannot open the window: no display answers (" + DisplayNamed() +
          "), and SDL's remaining video driver \"" + (driver ? driver : "?") +
          "\" shows no window" + kHeadlessHint;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  // When no other family (sound) still uses SDL, end it whole, as the device's end does.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  return false;
}
