// The demo in a real window: the real executable with the SDL2 device in an X server of its
// own (xvfb-run); ImageMagick's `import` takes a screenshot of the window two seconds in,
// which must show the leaf picture drifting over the lake. Skipped where xvfb-run or import
// is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "demo/demo_game.h"
#include "demo/demo_screen.h"
#include "platform/gfx_image_io.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRunInBackgroundByte = 19;  // no window manager gives the window focus

bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(DemoWindow, TheLeafPictureDriftsOverTheLake) {
  for (const char* tool : {"xvfb-run", "xauth", "import"}) {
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

  const fs::path shot = folder / "window.png";
  const fs::path script = folder / "shoot.sh";
  std::ofstream(script) << "cd \"$1\" || exit 2\n"
                           "unset PLAYER_DEVICE\n"
                           "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
                           "\"$2\" >../window.log 2>&1 &\n"
                           "pid=$!\n"
                           "if command -v xwininfo >/dev/null 2>&1; then\n"
                           "  i=0\n"
                           "  until xwininfo -name \"$3\" >/dev/null 2>&1; do\n"
                           "    i=$((i + 1)); [ $i -ge 300 ] && break; sleep 0.1\n"
                           "  done\n"
                           "else\n"
                           "  sleep 3\n"
                           "fi\n"
                           "sleep 2\n"
                           "timeout 10 import -window \"$3\" \"$4\"; rc=$?\n"
                           "kill $pid; wait $pid 2>/dev/null\n"
                           "exit $rc\n";
  const std::string windowed = "timeout 60 xvfb-run -a -s '-screen 0 800x600x24' sh '" +
                               script.string() + "' '" + game.string() + "' '" + player + "' '" +
                               kDemoTitle + "' '" + shot.string() + "'";
  ASSERT_EQ(std::system(windowed.c_str()), 0) << windowed;

  std::ifstream in(shot, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  Gfx_Image image;
  ASSERT_TRUE(Gfx_DecodeImage(bytes.data(), bytes.size(), image, error)) << error;
  ASSERT_EQ(image.width, 640);
  // The leaf's path on the screen lies over water only: green there is the leaf.
  int leaf = 0;
  for (int y = 340; y < 450; ++y) {
    for (int x = 480; x < 620; ++x) {
      const uint32_t p = image.argb[static_cast<size_t>(y) * image.width + x];
      const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      leaf += g > r + 30 && g > b + 40 ? 1 : 0;
    }
  }
  EXPECT_GT(leaf, 40);
  if (!HasFailure()) fs::remove_all(folder);
}

}  // namespace
