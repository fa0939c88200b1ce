// The SDL2 device under a private X server: it opens a real window, presents a frame
// scaled by the size rate (checked in a screenshot of the server's screen taken with
// ImageMagick), maps the mouse between window and logical screen, and reads a click or a key
// tapped between two reads of the input as down once.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// Taps: each action's press and release reach the window between two reads of the input, as
// a touchpad's tap or xdotool's click and key do. The first read after it finds the button or
// the key down, the next one up; the report gives both reads of each.
std::string TapsBetweenTwoReads() {
  Device_Install(Device_MakeSdl());
  Device_SetScreenSize(64, 48);
  Win_SetRunInBackground(1);
  Win_SetPosition(20, 20);
  Win_SetTitle("taps");
  if (Device_IsHeadless() || !Sys_Init()) return "no window";
  const std::vector<uint32_t> frame(64 * 48, 0xFF000000u);
  const auto pump = [&](int times) {
    for (int i = 0; i < times; ++i) {
      Sys_ProcessMessages();
      Device_Present(frame.data(), 64, 48, 64);
      Time_Wait(10);
    }
  };
  if (std::system("xdotool search --name '^taps$' windowactivate --sync >/dev/null 2>&1") != 0) {
    return "the window was not activated";
  }
  for (int i = 0; i < 300 && !Win_IsActive(); ++i) pump(1);
  if (!Win_IsActive()) return "the window never had the focus";
  int x = 0, y = 0;
  Win_GetPosition(x, y);
  const std::string move =
      "xdotool mousemove --sync " + std::to_string(x + 30) + " " + std::to_string(y + 20);
  if (std::system(move.c_str()) != 0) return "the pointer did not move";
  pump(10);
  std::array<uint8_t, 256> keys{};
  Inp_GetMouseButtons();
  Inp_GetKeyStates(keys);
  const struct {
    const char* action;
    int key;  // the key number read, or 0 for the mouse buttons
  } taps[] = {
      {"click 1", 0}, {"click 3", 0}, {"click 2", 0}, {"key z", 0x2C}, {"key Return", 0x1C}};
  std::string report;
  for (const auto& tap : taps) {
    if (std::system((std::string("xdotool ") + tap.action).c_str()) != 0) return "no xdotool";
    pump(10);  // both events reach the window before the next read
    report += tap.action;
    for (int read = 0; read < 2; ++read) {
      if (tap.key == 0) {
        report += " " + std::to_string(Inp_GetMouseButtons());
      } else {
        Inp_GetKeyStates(keys);
        report += " " + std::to_string(keys[tap.key]);
      }
    }
    report += "; ";
  }
  // A click made while the game reads no mouse (it switched the mouse off) is not read later.
  if (std::system("xdotool click 1") != 0) return "no xdotool";
  pump(10);
  Inp_GetKeyStates(keys);
  Inp_GetKeyStates(keys);
  report += "off " + std::to_string(Inp_GetMouseButtons()) + "; ";
  // A tap seen just before the focus went to another window is not read when it comes back.
  if (std::system("xdotool key z") != 0) return "no xdotool";
  pump(10);
  SDL_Window* other = SDL_CreateWindow("other", 200, 200, 50, 50, SDL_WINDOW_SHOWN);
  if (!other ||
      std::system("xdotool search --name '^other$' windowactivate --sync >/dev/null 2>&1") != 0) {
    return "no other window";
  }
  for (int i = 0; i < 300 && Win_IsActive(); ++i) pump(1);
  if (std::system("xdotool search --name '^taps$' windowactivate --sync >/dev/null 2>&1") != 0) {
    return "the window was not activated again";
  }
  for (int i = 0; i < 300 && !Win_IsActive(); ++i) pump(1);
  Inp_GetKeyStates(keys);
  report += "back " + std::to_string(keys[0x2C]);
  SDL_DestroyWindow(other);
  Sys_End();
  return report;
}

TEST(SdlDevice, APressAndReleaseBetweenTwoReadsReadAsDownOnce) {
  for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop"}) {
    if (!HaveProgram(tool)) GTEST_SKIP() << "no " << tool;
  }
  EXPECT_EQ(RunInChildUnderWindowManager(TapsBetweenTwoReads, 60),
            "click 1 1 0; click 3 2 0; click 2 4 0; key z 1 0; key Return 1 0; off 0; back 0");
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
