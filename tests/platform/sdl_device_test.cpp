// The SDL2 device under a private X server: it opens a real window, presents a frame
// scaled by the size rate (checked in a screenshot of the server's screen taken with
// ImageMagick), and maps the mouse between window and logical screen.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/device_backend.h"
#include "platform/headless.h"
#include "platform/inp.h"
#include "platform/msgbox.h"
#include "platform/sys.h"
#include "platform/timer.h"
#include "platform/win.h"
#include "xvfb_support.h"

namespace {

TEST(DeviceClock, TheWindowsClockRunsOnFromBeforeTheProgramAndTheHeadlessOneRepeats) {
  // The first random seed is a clock reading: a clock that starts at 0 with the program
  // would give every start the same random numbers.
  const std::unique_ptr<Device_Backend> window = Device_MakeSdl();
  const int64_t system = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
  EXPECT_NEAR(static_cast<double>(window->NowMicros()), static_cast<double>(system), 1e6);
  // The headless device starts from the same reading every time, so runs repeat.
  Headless_Start(Headless_Config{});
  const int64_t first = Time_GetMicros();
  Headless_Start(Headless_Config{});
  EXPECT_EQ(Time_GetMicros(), first);
}

std::string OpenPresentAndReadBack(const std::string& display) {
  Device_Install(Device_MakeSdl());
  Device_SetScreenSize(64, 48);
  Win_SetSizeRate(2.0);
  Win_SetRunInBackground(1);
  Win_SetTitle("device test");
  if (Device_IsHeadless() || !Sys_Init()) return "no window";

  // Four quadrants, so that a flipped or shifted picture shows.
  std::vector<uint32_t> frame(64 * 48);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      frame[y * 64 + x] =
          y < 24 ? (x < 32 ? 0xFFFF0000 : 0xFF00FF00) : (x < 32 ? 0xFF0000FF : 0xFFFFFFFF);
    }
  }
  for (int i = 0; i < 20; ++i) {
    Sys_ProcessMessages();
    Device_Present(frame.data(), 64, 48, 64);
    Time_Wait(10);
  }
  int x = 0, y = 0;
  Win_GetPosition(x, y);
  std::string report;
  // The window is 128 x 96 at (x, y): sample the middle of each quadrant.
  for (auto [dx, dy] : {std::pair{32, 24}, {96, 24}, {32, 72}, {96, 72}}) {
    report += ScreenPixel(display, x + dx, y + dy) + " ";
  }
  // The mouse in logical pixels: a warp there reads back the same point.
  Inp_SetMousePos(10, 20);
  Sys_ProcessMessages();
  int mx = 0, my = 0;
  Inp_GetMousePos(mx, my);
  report += "mouse " + std::to_string(mx) + "," + std::to_string(my);
  report += Win_IsEnding() || Sys_ProcessMessages() != 0 ? " ending" : " open";
  Sys_End();
  return report;
}

TEST(SdlDevice, OpensAWindowAndPresentsAFrameUnderXvfb) {
  if (!HaveProgram("Xvfb") || !HaveProgram("import")) GTEST_SKIP() << "no Xvfb or ImageMagick";
  XServer server;
  ASSERT_TRUE(server.Start()) << "Xvfb did not start";
  ScopedEnv display("DISPLAY", server.display());
  ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  std::string report = RunInChild([&] { return OpenPresentAndReadBack(server.display()); }, 60);
  EXPECT_EQ(report, "255,0,0 0,255,0 0,0,255 255,255,255 mouse 10,20 open");
}

// A driver that shows nothing is refused, also when chosen on purpose: the window does not
// start, the reason says so and names the headless device, and a box goes to the error
// stream at once instead of waiting on a window nobody sees.
TEST(SdlDevice, WithoutADriverThatShowsAWindowTheStartFailsAndSaysWhy) {
  const struct {
    const char* driver;
    const char* display;
    const char* reason;
  } cases[] = {
      {"offscreen", ":0", "SDL_VIDEODRIVER=offscreen chooses a video driver that shows no window"},
      {"dummy", ":0", "SDL_VIDEODRIVER=dummy chooses a video driver that shows no window"},
      {"x11", ":9999", "cannot open the window: no video device ("},
  };
  for (const auto& c : cases) {
    ScopedEnv driver("SDL_VIDEODRIVER", c.driver);
    ScopedEnv display("DISPLAY", c.display);
    const std::string report = RunInChild(
        [] {
          Device_Install(Device_MakeSdl());
          if (Sys_Init()) return std::string("a window opened");
          std::fflush(stderr);
          std::freopen("/dev/null", "w", stderr);
          const MsgBox_Result box = MsgBox_Show("Error!", "no window");
          return std::to_string(static_cast<int>(box)) + " " + Sys_InitFailure();
        },
        30);
    EXPECT_EQ(report.rfind("1 cannot open the window: ", 0), 0u) << c.driver << ": " << report;
    EXPECT_NE(report.find(c.reason), std::string::npos) << report;
    EXPECT_NE(report.find("set PLAYER_DEVICE=headless"), std::string::npos) << report;
  }
}

}  // namespace
