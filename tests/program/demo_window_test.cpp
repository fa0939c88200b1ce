// The demo in a real window: the real executable with the SDL2 device in an X server of its
// own, shot once a second: one of the shots must show the leaf picture drifting
// over the lake. Skipped where Xvfb, xwininfo or import is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "demo/demo_game.h"
#include "demo/demo_screen.h"
#include "platform/gfx_image_io.h"
#include "window_game.h"

namespace demo_window_test {

namespace fs = std::filesystem;

namespace {

constexpr int kRunInBackgroundByte = 19;  // no window manager gives the window focus

TEST(DemoWindow, TheLeafPictureDriftsOverTheLake) {
  for (const char* tool : {"Xvfb", "import", "xwininfo"}) {
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const std::string player = std::string(PLAYER_BINARY_DIR) + "/player";
  ASSERT_TRUE(fs::exists(player)) << player;
  const fs::path folder =
      fs::path(::testing::TempDir()) / ("demo_window_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  const fs::path game = folder / "game";
  std::string error;
  ASSERT_TRUE(BuildDemoGame(game.string(), error)) << error;
  Writer_GameFolder data = DemoGameData();
  data.gameDat.bytes[kRunInBackgroundByte] = 1;
  // The opening fade counts frames, and a loaded machine may draw few in the seconds before
  // the shot: without it the leaf is there from the first frames.
  std::erase_if(data.maps[0].map.events,
                [](const Game_MapEventData& e) { return e.id == kDemoOpeningEvent; });
  ASSERT_TRUE(data.Write(game.string()));

  // The window is found by its class (its title shows the start-up's progress first); it is
  // shot once a second for ten seconds, since a loaded machine can be slow to draw the first
  // frames and the leaf crosses the lake only for a while.
  const fs::path shot = folder / "window";
  const fs::path script = folder / "shoot.sh";
  std::ofstream(script) << WindowScriptPrologue()
                        << "n=0\n"
                           "while [ $n -lt 10 ]; do\n"
                           "  sleep 1; n=$((n + 1)); find_window\n"
                           "  timeout 10 import -window \"$win\" \"$3.$n.png\"\n"
                           "done\n"
                           "finish 0\n";
  const std::string windowed = "timeout 180 " + InPrivateXServer("800x600") + "sh '" +
                               script.string() + "' '" + game.string() + "' '" + player + "' '" +
                               shot.string() + "'";
  ASSERT_EQ(std::system(windowed.c_str()), 0) << windowed;

  // The leaf's path on the screen lies over water only: green there is the leaf.
  int leaf = 0;
  for (int n = 1; n <= 10 && leaf <= 40; ++n) {
    Gfx_Image image;
    if (!ReadPng(shot.string() + "." + std::to_string(n) + ".png", image) || image.width != 640) {
      continue;
    }
    int here = 0;
    for (int y = 340; y < 450; ++y) {
      for (int x = 480; x < 620; ++x) {
        const uint32_t p = image.argb[static_cast<size_t>(y) * image.width + x];
        const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        here += g > r + 30 && g > b + 40 ? 1 : 0;
      }
    }
    leaf = std::max(leaf, here);
  }
  EXPECT_GT(leaf, 40);
  if (!HasFailure()) fs::remove_all(folder);
}

}  // namespace

}  // namespace demo_window_test
