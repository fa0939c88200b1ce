// The debug log window of the SDL2 device under a private X server: a second window beside
// the game window showing its own pixels (checked in a screenshot of the server's screen),
// whose wheel, close box and button clicks reach the debug window and never the game.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/device_backend.h"
#include "platform/inp.h"
#include "platform/sys.h"
#include "platform/timer.h"
#include "platform/win.h"
#include "platform/win_debug.h"
#include "xvfb_support.h"

namespace {

Uint32 WindowIdTitled(const char* title) {
  for (Uint32 id = 1; id < 64; ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (w && std::string(SDL_GetWindowTitle(w)) == title) return id;
  }
  return 0;
}

std::string OpenBothAndReadBack(const std::string& display) {
  Device_Install(Device_MakeSdl());
  Device_SetScreenSize(64, 48);
  Win_SetRunInBackground(1);
  Win_SetPosition(20, 20);
  Win_SetTitle("game");
  if (Device_IsHeadless() || !Sys_Init()) return "no window";
  Win_Rect game;
  if (!Win_GetWindowRect(game)) return "no rectangle";
  const Win_Rect place{game.right + 2, game.top, game.right + 52, game.top + 40};
  if (!Win_DebugWindowOpen(place, {0, 30, 50, 40}, "debug")) return "no debug window";
  const std::vector<uint32_t> frame(64 * 48, 0xFFFF0000u);
  const std::vector<uint32_t> log(50 * 40, 0xFF00FF00u);
  for (int i = 0; i < 20; ++i) {
    Sys_ProcessMessages();
    Device_Present(frame.data(), 64, 48, 64);
    Win_DebugWindowPresent(log, 50, 40, "log");
    Time_Wait(10);
  }
  std::string report = ScreenPixel(display, game.left + 32, game.top + 24) + " " +
                       ScreenPixel(display, place.left + 25, place.top + 10);
  // The author's wheel, a click on the button and the close box, all over the debug window.
  const Uint32 id = WindowIdTitled("debug");
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = id;
  e.wheel.y = 2;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = id;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 10;
  e.button.y = 35;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = id;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&e);
  Sys_ProcessMessages();
  const Win_DebugWindowEvents events = Win_DebugWindowTakeEvents();
  report += " game wheel " + std::to_string(Inp_GetMouseWheel()) + " debug wheel " +
            std::to_string(events.wheelSteps) + (events.saveClicked ? " save" : "") +
            (events.closeClicked ? " close" : "");
  report += Win_IsEnding() ? " ending" : " open";
  Win_DebugWindowClose();
  Sys_End();
  return report;
}

TEST(SdlDebugWindow, ShowsBesideTheGameAndKeepsItsEventsUnderXvfb) {
  if (!HaveProgram("Xvfb") || !HaveProgram("import")) GTEST_SKIP() << "no Xvfb or ImageMagick";
  XServer server;
  ASSERT_TRUE(server.Start()) << "Xvfb did not start";
  ScopedEnv display("DISPLAY", server.display());
  ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  const std::string report = RunInChild([&] { return OpenBothAndReadBack(server.display()); }, 60);
  EXPECT_EQ(report, "255,0,0 0,255,0 game wheel 0 debug wheel 2 save close open");
}

}  // namespace
