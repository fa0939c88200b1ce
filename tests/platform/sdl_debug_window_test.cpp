// The debug log window of the SDL2 device under a private X server: a second window beside
// the game window showing its own pixels (checked in a screenshot of the server's screen),
// whose wheel, close box and button clicks reach the debug window and never the game, and
// whose button takes the click that also moves the focus to it (under a window manager).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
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

// In full screen the debug window is a panel over the right third of the game image; it
// takes the pointer over its button and scroll bars (here the bar at x 40..50) and the wheel
// over it, and leaves the rest of the image to the game.
std::string PanelTakesItsScrollBars() {
  Device_Install(Device_MakeSdl());
  Device_SetScreenSize(64, 48);
  Win_SetRunInBackground(1);
  Win_SetTitle("game");
  Win_ChangeWindowMode(0);
  if (Device_IsHeadless() || !Sys_Init()) return "no window";
  const Win_Rect bars[] = {{40, 0, 50, 30}};
  if (!Win_DebugWindowOpen({0, 0, 50, 40}, {0, 30, 50, 40}, "debug", bars)) return "no panel";
  const std::vector<uint32_t> frame(64 * 48, 0xFFFF0000u);
  const std::vector<uint32_t> log(50 * 40, 0xFF00FF00u);
  for (int i = 0; i < 10; ++i) {
    Sys_ProcessMessages();
    Win_DebugWindowPresent(log, 50, 40, "log");
    Device_Present(frame.data(), 64, 48, 64);
    Time_Wait(10);
  }
  // The game image fills the screen at the largest whole scale, centred; the panel's pixels
  // stand over its right third from two thirds in, at their own size where they fit.
  const Uint32 game = WindowIdTitled("game");
  int ww = 0, wh = 0;
  SDL_GetWindowSize(SDL_GetWindowFromID(game), &ww, &wh);
  const int scale = std::max(1, std::min(ww / 64, wh / 48));
  const int dstX = (ww - 64 * scale) / 2, dstW = 64 * scale;
  const int areaX = dstX + dstW * 2 / 3, areaW = dstW - dstW * 2 / 3;
  const double fit = std::min({1.0, areaW / 50.0, wh / 40.0});
  const auto at = [&](int panel) { return areaX + static_cast<int>(panel * fit + fit / 2); };
  const auto atY = [&](int panel) {
    return (wh - 48 * scale) / 2 + static_cast<int>(panel * fit + fit / 2);
  };
  const auto button = [&](Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = game;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  };
  button(SDL_MOUSEBUTTONDOWN, at(4), atY(5));  // no bar there: the game's
  button(SDL_MOUSEBUTTONUP, at(4), atY(5));
  button(SDL_MOUSEBUTTONDOWN, at(45), atY(10));  // on the bar
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = game;
  motion.motion.x = at(47);
  motion.motion.y = atY(20);
  SDL_PushEvent(&motion);
  Sys_ProcessMessages();
  Win_DebugWindowEvents events = Win_DebugWindowTakeEvents();
  std::string report;
  for (const Win_Point& p : events.presses) {
    report += "press " + std::to_string(p.x) + "," + std::to_string(p.y) + " ";
  }
  report += std::string(events.held ? "held " : "up ") + std::to_string(events.pointer.x) + "," +
            std::to_string(events.pointer.y);
  button(SDL_MOUSEBUTTONUP, at(47), atY(20));
  Sys_ProcessMessages();
  events = Win_DebugWindowTakeEvents();
  report += events.held ? " still held" : " let go";
  Win_DebugWindowClose();
  Sys_End();
  return report;
}

// The game window has the focus; one click on the debug window's button, which the window
// manager answers by focusing the debug window, presses the button all the same.
std::string FirstClickPressesTheButton() {
  Device_Install(Device_MakeSdl());
  Device_SetScreenSize(64, 48);
  Win_SetRunInBackground(1);
  Win_SetPosition(20, 20);
  Win_SetTitle("game");
  if (Device_IsHeadless() || !Sys_Init()) return "no window";
  Win_Rect game;
  if (!Win_GetWindowRect(game)) return "no rectangle";
  const Win_Rect place{game.right + 20, game.top, game.right + 70, game.top + 40};
  if (!Win_DebugWindowOpen(place, {0, 20, 50, 40}, "debug")) return "no debug window";
  SDL_Window* gameWindow = SDL_GetWindowFromID(WindowIdTitled("game"));
  SDL_Window* debugWindow = SDL_GetWindowFromID(WindowIdTitled("debug"));
  const std::vector<uint32_t> frame(64 * 48, 0xFFFF0000u);
  const std::vector<uint32_t> log(50 * 40, 0xFF00FF00u);
  const auto pumpUntil = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 300; ++i) {
      Sys_ProcessMessages();
      Device_Present(frame.data(), 64, 48, 64);
      Win_DebugWindowPresent(log, 50, 40, "log");
      if (done()) return true;
      Time_Wait(10);
    }
    return false;
  };
  if (std::system("xdotool search --name '^game$' windowactivate --sync >/dev/null 2>&1") != 0 ||
      !pumpUntil([&] { return SDL_GetKeyboardFocus() == gameWindow; })) {
    return "the game window never had the focus";
  }
  Win_DebugWindowTakeEvents();
  // The press and the focus it brings wait in the queue together, as they do when the game
  // is busy with a frame.
  int x = 0, y = 0;
  SDL_GetWindowPosition(debugWindow, &x, &y);
  const std::string click = "xdotool mousemove --sync " + std::to_string(x + 25) + " " +
                            std::to_string(y + 30) + " click 1";
  if (std::system(click.c_str()) != 0) return "no click";
  bool saved = false;
  pumpUntil([&] {
    saved = Win_DebugWindowTakeEvents().saveClicked || saved;
    return saved && SDL_GetKeyboardFocus() == debugWindow;
  });
  std::string report = SDL_GetKeyboardFocus() == debugWindow ? "focused" : "not focused";
  report += saved ? ", saved" : ", not saved";
  Win_DebugWindowClose();
  Sys_End();
  return report;
}

TEST(SdlDebugWindow, TheClickThatFocusesItPressesItsButton) {
  for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop"}) {
    if (!HaveProgram(tool)) GTEST_SKIP() << "no " << tool;
  }
  EXPECT_EQ(RunInChildUnderWindowManager(FirstClickPressesTheButton, 60), "focused, saved");
}

TEST(SdlDebugWindow, ThePanelInFullScreenTakesThePointerOnlyOnItsScrollBars) {
  if (!HaveProgram("Xvfb")) GTEST_SKIP() << "no Xvfb";
  XServer server;
  ASSERT_TRUE(server.Start()) << "Xvfb did not start";
  ScopedEnv display("DISPLAY", server.display());
  ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  const std::string report = RunInChild(PanelTakesItsScrollBars, 60);
  EXPECT_EQ(report, "press 45,10 held 47,20 let go");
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
