// F4 in a real window, under a window manager (openbox) in an X server of its own with a
// 1920 x 1200 screen: the window twice the game's size stands centred where the window of the
// game's own size stood, moved in just enough to lie inside the screen, frame included. A
// window grows from its top-left corner, and the window manager pushes one that then passes
// an edge back onto the screen, into a corner. One larger than the screen's usable area is
// left where the window manager puts it, as it puts a window grown by its size rate alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game_globals.h"
#include "platform/device.h"
#include "platform/device_backend.h"
#include "platform/sys.h"
#include "platform/win.h"
#include "platform/xvfb_support.h"
#include "presentation/window_mode.h"

namespace {

std::string Place() {
  int x = 0, y = 0;
  Win_GetPosition(x, y);
  return std::to_string(x) + "," + std::to_string(y);
}

int Top() {
  int x = 0, y = 0;
  Win_GetPosition(x, y);
  return y;
}

Win_Rect Frame() {
  Win_Rect r{};
  Win_GetWindowRect(r);
  return r;
}

// The window of the game's own size (as F4 leaves it) at (x, y).
void OwnSizeAt(int x, int y) {
  Win_SetSizeRate(1.0, -1.0);
  Win_SetPosition(x, y);
  const std::string place = std::to_string(x) + "," + std::to_string(y);
  Settle([&] { return Place() == place; });
}

// Twice the size by `grow`, the window manager's answers awaited.
void Grown(const std::function<void()>& grow) {
  grow();
  Settle([] { return Frame().right - Frame().left > 1280; }, 30);
}

std::string GrowsAboutItsCentre() {
  ScopedGlobals globals;
  Device_Install(Device_MakeSdl());
  Device_SetScreenSize(640, 480);
  Win_SetRunInBackground(1);
  Win_SetSizeChangeEnabled(1, 1);  // as the program starts it
  Win_SetStyleMode(7);
  if (Device_IsHeadless() || !Sys_Init()) return "no window";
  Settle([] { return true; }, 30);
  std::string report;
  // In the middle of the screen: the window grows about the centre (640 + 320, 360 + 240).
  OwnSizeAt(640, 360);
  Grown(StepWindowSize);
  report += Place();
  // Near the right edge: moved in to it, the height still centred.
  OwnSizeAt(1200, 360);
  Grown(StepWindowSize);
  report += "; frame right " + std::to_string(Frame().right) + ", y " + std::to_string(Top());
  // Near the top-left corner: moved in to both edges.
  OwnSizeAt(40, 40);
  Grown(StepWindowSize);
  report += "; frame left " + std::to_string(Frame().left) + ", top " + std::to_string(Frame().top);
  // A game 595 pixels high: F4 makes it 1190 high, which with the frame passes the screen.
  // The size rate set as F4 sets it (a hair larger first), nothing else, gives the place.
  globals->ScreenHeight = 595;
  Win_SetSizeRate(1.0, -1.0);
  Device_SetScreenSize(640, 595);
  OwnSizeAt(100, 60);
  Grown([] {
    for (double rate : {2.001, 2.0}) {
      Win_SetStyleMode(7);
      Win_SetSizeRate(rate, -1.0);
    }
  });
  const std::string byRate = Place();
  OwnSizeAt(100, 60);
  Grown(StepWindowSize);
  report += Place() == byRate ? "; as by the size rate" : "; " + Place() + " not " + byRate;
  Sys_End();
  return report;
}

TEST(WindowMode, F4GrowsTheWindowAboutItsCentreInsideTheScreen) {
  for (const char* tool : {"Xvfb", "openbox", "xprop"}) {
    if (!HaveProgram(tool)) GTEST_SKIP() << "no " << tool;
  }
  EXPECT_EQ(RunInChildUnderWindowManager(GrowsAboutItsCentre, 60, "1920x1200"),
            "320,120; frame right 1920, y 120; frame left 0, top 0; as by the size rate");
}

}  // namespace
