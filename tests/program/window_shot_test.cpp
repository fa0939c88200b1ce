// The player in a real window. One writer-made game runs twice as separate processes of the
// real executable: once on the headless device, which writes its last frame as a PNG, and
// once with the SDL2 device in an X server of its own, where ImageMagick's
// `import` takes a screenshot of the window. The screenshot must not be blank and must show
// the headless frame. Skipped where Xvfb, xwininfo or import is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "harness/file_text.h"
#include "window_game.h"

namespace fs = std::filesystem;

namespace {

class WindowShotTest : public WindowTestFolder {
 protected:
  WindowShotTest() : WindowTestFolder("window") {}
};

TEST_F(WindowShotTest, TheWindowShowsTheHeadlessFrame) {
  for (const char* tool : {"Xvfb", "import", "xwininfo"}) {
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const std::string player = std::string(PLAYER_BINARY_DIR) + "/player";
  ASSERT_TRUE(fs::exists(player)) << player;
  const fs::path game = folder_ / "game";
  ASSERT_TRUE(WriteWindowGame(WindowGame(), game));

  // The headless run: two seconds of frames (the event settles on its standing pattern),
  // then its last frame as a PNG.
  const fs::path reference = folder_ / "headless.png";
  ASSERT_EQ(RunHeadless(player, game, reference), 0);

  // The windowed run: wait for the window, then shoot it once a second until two shots in a
  // row are the same and not blank (a loaded machine can take many seconds to draw the first
  // frames), and end the player.
  const fs::path shot = folder_ / "window.png";
  const fs::path script = folder_ / "shoot.sh";
  std::ofstream(script) << WindowScriptPrologue() << "shoot \"$3\" || finish 1\nfinish 0\n";
  const std::string windowed = "timeout 180 " + InPrivateXServer("800x600") + "sh '" +
                               script.string() + "' '" + game.string() + "' '" + player + "' '" +
                               shot.string() + "'";
  ASSERT_EQ(std::system(windowed.c_str()), 0) << windowed << "\n"
                                              << Harness_ReadFileText(folder_ / "progress.log");

  Gfx_Image expected, actual;
  ASSERT_TRUE(ReadPng(reference, expected));
  ASSERT_TRUE(ReadPng(shot, actual));
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);

  // Not blank: the tiles' colours are there.
  std::set<uint32_t> colours;
  for (uint32_t p : actual.argb) colours.insert(p & 0xFFFFFF);
  EXPECT_GE(colours.size(), 16u);

  // The same picture: every pixel within a small colour distance, allowing a sliver of
  // pixels (0.1 %) for a presentation that rounds differently.
  const size_t differing = DifferingPixels(actual, expected);
  EXPECT_LE(differing, actual.argb.size() / 1000) << differing << " pixels differ";
}

}  // namespace
