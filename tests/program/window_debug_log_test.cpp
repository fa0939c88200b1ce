// The debug log window of test play in a real X server (Xvfb, no window manager): the
// player started with "Test_Of_Main Use_Debug_Window" opens its second window beside the game
// window, and a parallel event writes a line with the debug-text command every second. A
// screenshot of the whole screen shows both windows: the game window with the headless frame,
// the debug window with the log, which has grown in a later screenshot. Skipped where
// Xvfb, xwininfo or ImageMagick is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "harness/file_text.h"
#include "window_game.h"
#include "writers/event_writer.h"

namespace fs = std::filesystem;

namespace window_debug_log_test {

namespace {

constexpr int kDebugWidth = 198;
constexpr int kDebugHeight = 480;
// The log field's text area, left of its vertical scroll bar and above its horizontal one.
constexpr int kTextRight = 184;
constexpr int kTextBottom = 425;
// The horizontal scroll bar: its middle row, the middle of its right arrow, its track's start.
constexpr int kBarY = 431;
constexpr int kRightArrowX = 177;
constexpr int kTrackLeft = 14;

struct Placed {
  int x = 0, y = 0, w = 0, h = 0;
};

// The player's window of width `w` in `xwininfo -root -tree` output, at its place on the
// screen.
bool FindWindow(const std::string& tree, int w, Placed& out) {
  static const std::regex line(
      R"re(\("player" "player"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))re");
  for (std::sregex_iterator it(tree.begin(), tree.end(), line), end; it != end; ++it) {
    if (std::stoi((*it)[1]) != w) continue;
    out = {std::stoi((*it)[3]), std::stoi((*it)[4]), w, std::stoi((*it)[2])};
    return true;
  }
  return false;
}

Gfx_Image Crop(const Gfx_Image& screen, const Placed& at) {
  Gfx_Image part;
  part.width = at.w;
  part.height = at.h;
  for (int y = 0; y < at.h; ++y) {
    for (int x = 0; x < at.w; ++x) {
      part.argb.push_back(screen.argb[static_cast<size_t>(at.y + y) * screen.width + at.x + x]);
    }
  }
  return part;
}

// Rows of the log field's text area holding a pixel of another colour than the field's own
// (its most common colour), its frame and scroll bars left out.
int InkedRows(const Gfx_Image& debug) {
  std::map<uint32_t, int> counts;
  for (uint32_t p : debug.argb) ++counts[p & 0xFFFFFF];
  uint32_t ground = 0;
  for (const auto& [colour, n] : counts) {
    if (n > counts[ground]) ground = colour;
  }
  int rows = 0;
  for (int y = 2; y < kTextBottom && y < debug.height; ++y) {
    for (int x = 4; x < kTextRight; ++x) {
      if ((debug.argb[static_cast<size_t>(y) * debug.width + x] & 0xFFFFFF) != ground) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

// The window game with a parallel event that writes `line` to the log with the debug-text
// command, then waits a second, again and again.
Writer_GameFolder LogWritingGame(const std::string& line) {
  return WindowGameRepeating("LogWriter", EventCommand({106}, {line}));
}

class WindowDebugLogTest : public WindowTestFolder {
 protected:
  WindowDebugLogTest() : WindowTestFolder("window_debug_log") {}

  // Runs the player with the debug window in a private X server (no window manager) and
  // `steps` after the prologue; the debug window's place is $at ("+x+y") for them, `debug_at`
  // finds it, and `crop SHOT OUT` cuts the window out of a shot of the screen.
  void RunWithDebugWindow(const fs::path& game, const std::string& steps) {
    const std::string player = std::string(PLAYER_BINARY_DIR) + "/player";
    ASSERT_TRUE(fs::exists(player)) << player;
    const fs::path script = folder_ / "steps.sh";
    std::ofstream(script)
        << WindowScriptPrologue()
        << "debug_at() { xwininfo -root -tree 2>/dev/null | grep -F '(\"player\" \"player\")' |\n"
           "  grep -F ' 198x480+' | awk '{print $NF}' | head -n 1; }\n"
           "crop() { convert \"$1\" -crop \"198x480$at\" +repage \"$2\"; }\n"
           "debug_shown() {\n"
           "  at=$(debug_at); [ -n \"$at\" ] || return 1\n"
           "  timeout 10 import -window root \"$3/first.png\" && crop \"$3/first.png\" "
           "\"$3/a.png\" "
           "&&\n"
           "    [ \"$(identify -format %k \"$3/a.png\")\" -ge 2 ]\n"
           "}\n"
           "wait_for debug_shown \"$@\" || finish 5\n"
           "xwininfo -root -tree > \"$3/tree.txt\"\n"
        << steps;
    const std::string command = "cd '" + game.string() +
                                "' && PLAYER_WORDS='Test_Of_Main Use_Debug_Window' timeout 300 " +
                                InPrivateXServer("1280x720") + "sh '" + script.string() + "' '" +
                                game.string() + "' '" + player + "' '" + folder_.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n"
                                               << Harness_ReadFileText(folder_ / "progress.log");
  }
};

TEST_F(WindowDebugLogTest, TheDebugWindowStandsBesideTheGameAndFollowsTheLog) {
  for (const char* tool : {"Xvfb", "import", "xwininfo", "convert", "compare"}) {
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const std::string player = std::string(PLAYER_BINARY_DIR) + "/player";
  const fs::path game = folder_ / "game";
  ASSERT_TRUE(WriteWindowGame(LogWritingGame("garden log line"), game));
  const fs::path reference = folder_ / "headless.png";
  ASSERT_EQ(RunHeadless(player, game, reference), 0);

  // Both windows up and the log showing a line: the first shot of the screen. Then a shot a
  // second until the debug window's picture has changed: the last shot.
  RunWithDebugWindow(
      game,
      "n=0\n"
      "while [ $n -lt 90 ]; do\n"
      "  n=$((n + 1)); sleep 1\n"
      "  timeout 10 import -window root \"$3/last.png\" || continue\n"
      "  crop \"$3/last.png\" \"$3/b.png\"\n"
      "  compare -metric AE \"$3/a.png\" \"$3/b.png\" null: 2>/dev/null || finish 0\n"
      "done\n"
      "note 'the debug window never changed'; finish 6\n");

  // The places: the debug window's left edge two pixels right of the game window, tops level.
  const std::string tree = Harness_ReadFileText(folder_ / "tree.txt");
  Placed gameAt, debugAt;
  ASSERT_TRUE(FindWindow(tree, 640, gameAt)) << tree;
  ASSERT_TRUE(FindWindow(tree, kDebugWidth, debugAt)) << tree;
  EXPECT_EQ(debugAt.x, gameAt.x + gameAt.w + 2);
  EXPECT_EQ(debugAt.y, gameAt.y);
  EXPECT_EQ(debugAt.h, kDebugHeight);

  // One screenshot shows both: the game's frame, and the log, longer than in the first shot.
  Gfx_Image first, last, frame;
  ASSERT_TRUE(ReadPng(folder_ / "first.png", first));
  ASSERT_TRUE(ReadPng(folder_ / "last.png", last));
  ASSERT_TRUE(ReadPng(reference, frame));
  ASSERT_LE(gameAt.x + gameAt.w, last.width);
  ASSERT_LE(debugAt.x + debugAt.w, last.width);
  EXPECT_LE(DifferingPixels(Crop(last, gameAt), frame), frame.argb.size() / 1000);
  const int before = InkedRows(Crop(first, debugAt));
  const int after = InkedRows(Crop(last, debugAt));
  EXPECT_GT(before, 0);
  EXPECT_GT(after, before);
}

// The scroll bar's colours: its track and its thumb.
constexpr uint32_t kTrack = 0xEAEAEA;
constexpr uint32_t kThumb = 0xCDCDCD;

uint32_t At(const Gfx_Image& image, int x, int y) {
  return image.argb[static_cast<size_t>(y) * image.width + x] & 0xFFFFFF;
}

// An error line with its call chain runs far past the window's edge; clicks on the horizontal
// scroll bar's right arrow bring its end into view. Shots of the screen before and after.
TEST_F(WindowDebugLogTest, ALongLineScrollsSidewaysWithTheScrollBar) {
  for (const char* tool : {"Xvfb", "import", "xwininfo", "convert", "compare", "xdotool"}) {
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const fs::path game = folder_ / "game";
  const std::string line =
      "ERROR: picture 3 not found -->[MapEv1/3] <=[ Ev1 line3 <- "
      "Common12 line40 <- Common7 line2 <- Common1 line9 ] END OF THE CHAIN";
  ASSERT_TRUE(WriteWindowGame(LogWritingGame(line), game));
  // After the first shot, the right arrow clicked until the window's picture has changed and
  // holds still: the last shot.
  RunWithDebugWindow(game,
                     "x=${at#+}; y=${x#*+}; x=${x%%+*}\n"
                     "xdotool mousemove $((x + " +
                         std::to_string(kRightArrowX) + ")) $((y + " + std::to_string(kBarY) +
                         ")) click --repeat 80 --delay 20 1\n"
                         "n=0\n"
                         "while [ $n -lt 60 ]; do\n"
                         "  n=$((n + 1)); sleep 1\n"
                         "  timeout 10 import -window root \"$3/last.png\" || continue\n"
                         "  crop \"$3/last.png\" \"$3/c.png\"\n"
                         "  if [ -f \"$3/b.png\" ] && compare -metric AE \"$3/b.png\" \"$3/c.png\" "
                         "null: 2>/dev/null &&\n"
                         "     ! compare -metric AE \"$3/a.png\" \"$3/c.png\" null: 2>/dev/null; "
                         "then finish 0; fi\n"
                         "  mv \"$3/c.png\" \"$3/b.png\"\n"
                         "done\n"
                         "note 'the debug window never scrolled'; finish 6\n");
  const std::string tree = Harness_ReadFileText(folder_ / "tree.txt");
  Placed debugAt;
  ASSERT_TRUE(FindWindow(tree, kDebugWidth, debugAt)) << tree;
  Gfx_Image first, last;
  ASSERT_TRUE(ReadPng(folder_ / "first.png", first));
  ASSERT_TRUE(ReadPng(folder_ / "last.png", last));
  const Gfx_Image before = Crop(first, debugAt), after = Crop(last, debugAt);
  // Before: the thumb at the start of its track. After: moved right, the track's start bare.
  EXPECT_EQ(At(before, kTrackLeft + 1, kBarY), kThumb);
  EXPECT_EQ(At(after, kTrackLeft + 1, kBarY), kTrack);
  // The text area shows another part of the lines, and still shows text.
  int changed = 0;
  for (int y = 2; y < kTextBottom; ++y) {
    for (int x = 2; x < kTextRight; ++x) changed += At(before, x, y) != At(after, x, y) ? 1 : 0;
  }
  EXPECT_GT(changed, 100);
  EXPECT_GT(InkedRows(after), 0);
  // Kept for a look: the debug window before and after.
  const fs::path keep = fs::temp_directory_path();
  Gfx_WritePng((keep / "debug_scroll_before.png").string(), before.argb.data(), before.width,
               before.height, before.width);
  Gfx_WritePng((keep / "debug_scroll_after.png").string(), after.argb.data(), after.width,
               after.height, after.width);
}

}  // namespace

}  // namespace window_debug_log_test
