// The SDL2 device puts the window of the game's own size back where it stood when it left
// that size, under a window manager (openbox) in an X server of its own, by each road the
// program takes back to that size: the size rate set back to 1 (the window-scale variable),
// a maximised window restored (F4 past the filled screen, F11, the screen-mode variable) and
// full screen left (F11, the screen-mode variable). Before each road the window of its own
// size is moved, as the user moves it, and the larger window is moved elsewhere, as a window
// manager pushes it back onto the screen.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/device.h"
#include "platform/device_backend.h"
#include "platform/sys.h"
#include "platform/win.h"
#include "xvfb_support.h"

namespace sdl_window_place_test {

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

std::string Place() {
  int x = 0, y = 0;
  Win_GetPosition(x, y);
  return std::to_string(x) + "," + std::to_string(y);
}

// Whether the device's window (the process's only one) has `flag` as SDL last heard.
bool WindowFlag(Uint32 flag) {
  for (Uint32 id = 1; id < 16; ++id) {
    if (SDL_Window* window = SDL_GetWindowFromID(id))
      return (SDL_GetWindowFlags(window) & flag) != 0;
  }
  return false;
}

// The plain window of rate 1 again, a hair larger first, as the program sets it.
void OwnSizeAgain() {
  Win_SetStyleMode(7);
  Win_SetSizeRate(1.001, -1.0);
  Win_SetStyleMode(7);
  Win_SetSizeRate(1.0, -1.0);
}

std::string ReturnsByEachRoad() {
  Device_Install(Device_MakeSdl());
  Device_SetScreenSize(kWidth, kHeight);
  Win_SetRunInBackground(1);
  Win_SetSizeChangeEnabled(1, 1);
  Win_SetStyleMode(7);
  Win_SetSizeRate(1.0, -1.0);
  if (Device_IsHeadless() || !Sys_Init()) return "no window";
  Settle([] { return true; }, 30);
  struct Road {
    std::function<void()> fill;  // from twice the size; none: back from twice the size
    std::function<void()> back;
  };
  const Road roads[] = {
      {nullptr,
       [] {
         Win_SetSizeRate(1.01, -1.0);
         Win_SetSizeRate(1.0, -1.0);
       }},
      {[] {
         Win_SetStyleMode(2);
         Win_Maximize();
         Settle([] { return WindowFlag(SDL_WINDOW_MAXIMIZED); });
       },
       [] {
         Win_Restore();
         OwnSizeAgain();
       }},
      {[] {
         Win_ChangeWindowMode(0);
         Settle([] { return WindowFlag(SDL_WINDOW_FULLSCREEN_DESKTOP); });
       },
       [] {
         Win_ChangeWindowMode(1);
         OwnSizeAgain();
       }},
  };
  std::string report;
  int road = 0;
  for (const Road& r : roads) {
    const int x = 100 + 40 * road, y = 80 + 30 * road;
    const std::string home = std::to_string(x) + "," + std::to_string(y);
    ++road;
    Win_SetPosition(x, y);
    Settle([&] { return Place() == home; });
    Win_SetSizeRate(2.0, -1.0);
    Win_SetPosition(300, 250);
    Settle([] { return Place() == "300,250"; });
    if (r.fill) r.fill();
    r.back();
    Settle([&] { return Place() == home; }, 30);
    report += (report.empty() ? "" : " ") + Place();
  }
  Sys_End();
  return report;
}

TEST(SdlWindowPlace, TheWindowOfItsOwnSizeComesBackWhereItLeftThatSize) {
  for (const char* tool : {"Xvfb", "openbox", "xprop"}) {
    if (!HaveProgram(tool)) GTEST_SKIP() << "no " << tool;
  }
  EXPECT_EQ(RunInChildUnderWindowManager(ReturnsByEachRoad, 60), "100,80 140,110 180,140");
}

}  // namespace

}  // namespace sdl_window_place_test
