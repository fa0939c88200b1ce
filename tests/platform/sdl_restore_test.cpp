// The game's graphics restore on the SDL2 device under a private X server: a lost render
// device fires the one registered restore callback once (and the window still shows the next
// frame); a mere reset of the render targets, which loses nothing the game holds, does not.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/device_backend.h"
#include "platform/gfx_state.h"
#include "platform/sys.h"
#include "platform/timer.h"
#include "platform/win.h"
#include "xvfb_support.h"

namespace sdl_restore_test {

namespace {

std::string ResetsAndCallbacks(const std::string& display) {
  Device_Install(Device_MakeSdl());
  Device_SetScreenSize(32, 24);
  Win_SetRunInBackground(1);
  Win_SetTitle("restore test");
  int restores = 0;
  Gfx_SetRestoreCallback([&restores] { ++restores; });
  if (Device_IsHeadless() || !Sys_Init()) return "no window";
  const std::vector<uint32_t> frame(32 * 24, 0xFF0000FFu);
  const auto present = [&] {
    for (int i = 0; i < 10; ++i) {
      Sys_ProcessMessages();
      Device_Present(frame.data(), 32, 24, 32);
      Time_Wait(10);
    }
  };
  present();
  std::string report;
  for (Uint32 type : {SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET}) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
    present();
    report += std::to_string(restores) + " ";
  }
  int x = 0, y = 0;
  Win_GetPosition(x, y);
  report += ScreenPixel(display, x + 16, y + 12);
  Sys_End();
  return report;
}

TEST(SdlRestore, OnlyALostRenderDeviceFiresTheRestoreCallback) {
  if (!HaveProgram("Xvfb") || !HaveProgram("import")) GTEST_SKIP() << "no Xvfb or ImageMagick";
  XServer server;
  ASSERT_TRUE(server.Start()) << "Xvfb did not start";
  ScopedEnv display("DISPLAY", server.display());
  ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  const std::string report = RunInChild([&] { return ResetsAndCallbacks(server.display()); }, 60);
  EXPECT_EQ(report, "0 1 0,0,255");
}

}  // namespace

}  // namespace sdl_restore_test
