// The hot keys in a real window, under a window manager (openbox) in an X server of its own:
// the screen mode from full screen to a window, to a window filling the screen and back; the
// screenshot key, and a click that ends its notice; the scaling filter Game.dat asks for
// (nearest or bilinear) reaching the window; and SoftModeFlag=1 drawing through SDL's software
// renderer. Keys are pressed with xdotool; skipped where Xvfb, openbox, xdotool, xwininfo
// or ImageMagick is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "harness/file_text.h"
#include "window_game.h"

namespace fs = std::filesystem;

namespace {

constexpr int kScreenScaleFilterByte = 18;  // Game.dat: 1 bilinear, else nearest

// Every pixel of `big` (factor times the size of `frame`) is the frame's pixel it covers.
size_t NotNearestScaled(const Gfx_Image& big, const Gfx_Image& frame, int factor, int left,
                        int top) {
  size_t differing = 0;
  for (int y = 0; y < frame.height * factor; ++y) {
    for (int x = 0; x < frame.width * factor; ++x) {
      const uint32_t want = frame.argb[static_cast<size_t>(y / factor) * frame.width + x / factor];
      const uint32_t got = big.argb[static_cast<size_t>(top + y) * big.width + left + x];
      if ((want & 0xFFFFFF) != (got & 0xFFFFFF)) ++differing;
    }
  }
  return differing;
}

class WindowKeysTest : public WindowTestFolder {
 protected:
  WindowKeysTest() : WindowTestFolder("window_keys") {}

  // Runs `steps` after the window prologue under openbox in a screen of `screen` pixels. A
  // step that waits in vain ends the script with its own status (1 no steady shot, 3 no
  // window, 4 no window manager, 5 and up the steps' own waits).
  void RunWindowed(const fs::path& game, const std::string& steps, const std::string& words,
                   const std::string& screen = "1920x1080") {
    const fs::path script = folder_ / "steps.sh";
    std::ofstream(script) << "printf '<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
                             "<keyboard></keyboard><mouse></mouse></openbox_config>' > ../rc.xml\n"
                             "openbox --config-file \"$PWD/../rc.xml\" >/dev/null 2>&1 &\n"
                             "i=0\n"
                             "until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null |"
                             " grep -q 'window id'; do\n"
                             "  i=$((i + 1)); [ $i -ge 900 ] && exit 4; sleep 0.2\n"
                             "done\n"
                          << WindowScriptPrologue() << steps << "finish 0\n";
    const std::string command = "cd '" + game.string() + "' && PLAYER_WORDS='" + words +
                                "' timeout 300 " + InPrivateXServer(screen) + "sh '" +
                                script.string() + "' '" + game.string() + "' '" + player_ + "' '" +
                                folder_.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n"
                                               << Harness_ReadFileText(folder_ / "progress.log");
  }

  std::string player_ = std::string(PLAYER_BINARY_DIR) + "/player";
};

TEST_F(WindowKeysTest, ScreenModeScreenshotScalingAndSoftwareDrawing) {
  for (const char* tool : {"Xvfb", "import", "xwininfo", "openbox", "xdotool"}) {
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  ASSERT_TRUE(fs::exists(player_)) << player_;
  const fs::path game = folder_ / "game";
  Writer_GameFolder data = WindowGame();
  data.gameDat.bytes[kScreenScaleFilterByte] = 0;
  ASSERT_TRUE(WriteWindowGame(data, game));
  const fs::path reference = folder_ / "headless.png";
  ASSERT_EQ(RunHeadless(player_, game, reference), 0);
  Gfx_Image frame;
  ASSERT_TRUE(ReadPng(reference, frame));

  // Full screen (Game.ini), nearest: the frame doubled in the middle of the screen. F11: a
  // window of the frame's size; F11: a window filling the screen; F11: back; Print Screen.
  // The game sees a key's press only when a frame found it released before, so between two
  // presses of F11 the status line key F8 is held until the title shows it was read: that
  // frame also saw F11 released.
  std::ofstream(game / "Game.ini") << "[DEFAULT]\r\nStart=0\nSoftModeFlag=0\nWindowModeFlag=0\n";
  const std::string backToTheGameTitle =
      std::string("press F8 title_has '") + kWindowGameTitle + "' || finish 9\n";
  RunWindowed(game,
              "wait_for width_is 1920 || finish 5\n"
              "shoot \"$3/full.png\" || finish 1\n"
              "press F11 width_is 640 || finish 6\n"
              "shoot \"$3/window.png\" || finish 1\n"
              "press F8 title_has FPS || finish 7\n"
              "press F11 width_is 1920 || finish 8\n"
              "xwininfo -id \"$win\" > \"$3/filled.txt\"\n" +
                  backToTheGameTitle +
                  "press F11 width_is 640 || finish 10\n"
                  "shoot \"$3/back.png\" || finish 1\n"
                  "taken() { ls ScreenShot_*.png >/dev/null 2>&1; }\n"
                  "press Print taken || finish 11\n"
                  // A click as short as a touchpad's tap ends the notice, whose end gives the
                  // title back.
                  "xdotool mousemove --window \"$win\" 40 40 click 1\n"
                  "n=0; until title_has '" +
                  std::string(kWindowGameTitle) +
                  "'; do\n"
                  "  n=$((n + 1)); [ $n -ge 50 ] && { note 'the click did not end the notice';"
                  " finish 12; }\n"
                  "  sleep 0.2\n"
                  "done\n",
              "");
  Gfx_Image full, window, back, shot;
  ASSERT_TRUE(ReadPng(folder_ / "full.png", full));
  ASSERT_EQ(full.width, 1920);
  ASSERT_EQ(full.height, 1080);
  EXPECT_EQ(NotNearestScaled(full, frame, 2, (1920 - 1280) / 2, (1080 - 960) / 2), 0u);
  ASSERT_TRUE(ReadPng(folder_ / "window.png", window));
  EXPECT_LE(DifferingPixels(window, frame), frame.argb.size() / 1000);
  const std::string filled = Harness_ReadFileText(folder_ / "filled.txt");
  EXPECT_NE(filled.find("Width: 1920"), std::string::npos) << filled;
  ASSERT_TRUE(ReadPng(folder_ / "back.png", back));
  EXPECT_LE(DifferingPixels(back, frame), frame.argb.size() / 1000);
  // The screenshot is the game's own frame, bit for bit.
  fs::path shotPath;
  for (const fs::directory_entry& e : fs::directory_iterator(game)) {
    if (e.path().filename().string().starts_with("ScreenShot_")) shotPath = e.path();
  }
  ASSERT_FALSE(shotPath.empty()) << "no screenshot in " << game;
  ASSERT_TRUE(ReadPng(shotPath, shot));
  EXPECT_EQ(shot.width, frame.width);
  EXPECT_EQ(DifferingPixels(shot, frame), 0u);

  // Bilinear (Game.dat), in software mode and test play: F4 doubles the window, whose
  // picture now blends neighbouring pixels; the platform's log names the renderer.
  data.gameDat.bytes[kScreenScaleFilterByte] = 1;
  ASSERT_TRUE(WriteWindowGame(data, game));
  std::ofstream(game / "Game.ini") << "[DEFAULT]\r\nStart=0\nSoftModeFlag=1\nWindowModeFlag=1\n";
  RunWindowed(game,
              "wait_for width_is 640 || finish 5\n"
              "shoot \"$3/single.png\" || finish 1\n"
              "press F4 width_is 1280 || finish 6\n"
              "shoot \"$3/double.png\" || finish 1\n",
              "Test_Of_Main");
  Gfx_Image doubled;
  ASSERT_TRUE(ReadPng(folder_ / "double.png", doubled));
  ASSERT_EQ(doubled.width, 1280);
  ASSERT_EQ(doubled.height, 960);
  std::set<uint32_t> frameColours;
  for (uint32_t p : frame.argb) frameColours.insert(p & 0xFFFFFF);
  size_t blended = 0;
  for (uint32_t p : doubled.argb) blended += frameColours.contains(p & 0xFFFFFF) ? 0 : 1;
  EXPECT_GT(blended, doubled.argb.size() / 20) << "no blending: nearest scaling";
  EXPECT_NE(Harness_ReadFileText(game / "Log.txt").find("renderer: software"), std::string::npos);
}

// The window of the game's own size comes back where it stood when it left that size,
// wherever the larger window stood: on a 1920 x 1200 screen F4's window of twice the size
// stands centred where the smaller one stood (grown from its top-left corner, it would pass
// the bottom and right edges, and the window manager would push it into the corner). From the
// start (centred): F4 to twice the size, F4 to fill the screen, F4 back. Moved by the user:
// F11 fills the screen from its own size and back; F4 to twice the size, F11 to fill the
// screen and back.
TEST_F(WindowKeysTest, TheWindowComesBackWhereItWasAfterF4AndF11) {
  for (const char* tool : {"Xvfb", "xwininfo", "openbox", "xdotool"}) {
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  ASSERT_TRUE(fs::exists(player_)) << player_;
  const fs::path game = folder_ / "game";
  ASSERT_TRUE(WriteWindowGame(WindowGame(), game));
  std::ofstream(game / "Game.ini") << "[DEFAULT]\r\nStart=0\nSoftModeFlag=0\nWindowModeFlag=1\n";
  // The place of the window's client area on the screen, as xwininfo gives it.
  const std::string place =
      "place() { find_window && xwininfo -id \"$win\" | awk '/Absolute upper-left X/ {x=$4}"
      " /Absolute upper-left Y/ {y=$4} END {print x \",\" y}'; }\n"
      "away() { [ \"$(place)\" != \"$1\" ]; }\n";
  const std::string gameTitle = std::string("title_has '") + kWindowGameTitle + "'";
  // Between two presses of one key, F8 is held until the title shows it was read: that frame
  // also saw the first key released.
  RunWindowed(game,
              place +
                  "wait_for width_is 640 || finish 5\n"
                  "sleep 1; start=$(place); echo \"$start\" > \"$3/start.txt\"\n"
                  "press F4 width_is 1280 || finish 6\n"
                  "sleep 1; place > \"$3/doubled.txt\"\n"
                  "press F8 title_has FPS || finish 7\n"
                  "press F4 width_is 1920 || finish 8\n"
                  "press F8 " +
                  gameTitle +
                  " || finish 9\n"
                  "press F4 width_is 640 || finish 10\n"
                  "sleep 1; place > \"$3/after_f4.txt\"\n"
                  "xdotool windowmove \"$win\" 400 300\n"
                  "wait_for away \"$start\" || finish 11\n"
                  "sleep 1; place > \"$3/moved.txt\"\n"
                  "press F11 width_is 1920 || finish 12\n"
                  "press F8 title_has FPS || finish 13\n"
                  "press F11 width_is 640 || finish 14\n"
                  "sleep 1; place > \"$3/after_f11.txt\"\n"
                  "press F4 width_is 1280 || finish 15\n"
                  "press F11 width_is 1920 || finish 16\n"
                  "press F8 " +
                  gameTitle +
                  " || finish 17\n"
                  "press F11 width_is 640 || finish 18\n"
                  "sleep 1; place > \"$3/after_f4_f11.txt\"\n",
              "", "1920x1200");
  const std::string start = Harness_ReadFileText(folder_ / "start.txt");
  const std::string moved = Harness_ReadFileText(folder_ / "moved.txt");
  int x = 0, y = 0;
  ASSERT_EQ(std::sscanf(start.c_str(), "%d,%d", &x, &y), 2) << start;
  EXPECT_EQ(Harness_ReadFileText(folder_ / "doubled.txt"),
            std::to_string(x - 320) + "," + std::to_string(y - 240) + "\n");
  EXPECT_EQ(Harness_ReadFileText(folder_ / "after_f4.txt"), start);
  ASSERT_NE(moved, start);
  EXPECT_EQ(Harness_ReadFileText(folder_ / "after_f11.txt"), moved);
  EXPECT_EQ(Harness_ReadFileText(folder_ / "after_f4_f11.txt"), moved);
}

}  // namespace
