// The debug log window of test play in a real X server (xvfb-run, no window manager): the
// player started with "Test_Of_Main Use_Debug_Window" opens its second window beside the game
// window, and a parallel event writes a line with the debug-text command every second. A
// screenshot of the whole screen shows both windows: the game window with the headless frame,
// the debug window with the log, which has grown in a later screenshot. Skipped where
// xvfb-run, xwininfo or ImageMagick is missing.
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
constexpr int kLogAreaHeight = 439;  // the log field; the status line and the button below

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

// Rows of the log field holding a pixel of another colour than the field's own (its most
// common colour), its frame's columns left out.
int InkedRows(const Gfx_Image& debug) {
  std::map<uint32_t, int> counts;
  for (uint32_t p : debug.argb) ++counts[p & 0xFFFFFF];
  uint32_t ground = 0;
  for (const auto& [colour, n] : counts) {
    if (n > counts[ground]) ground = colour;
  }
  int rows = 0;
  for (int y = 0; y < kLogAreaHeight && y < debug.height; ++y) {
    for (int x = 4; x < debug.width - 4; ++x) {
      if ((debug.argb[static_cast<size_t>(y) * debug.width + x] & 0xFFFFFF) != ground) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

class WindowDebugLogTest : public WindowTestFolder {
 protected:
  WindowDebugLogTest() : WindowTestFolder("window_debug_log") {}
};

TEST_F(WindowDebugLogTest, TheDebugWindowStandsBesideTheGameAndFollowsTheLog) {
  for (const char* tool : {"xvfb-run", "xauth", "import", "xwininfo", "convert", "compare"}) {
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const std::string player = std::string(PLAYER_BINARY_DIR) + "/player";
  ASSERT_TRUE(fs::exists(player)) << player;
  const fs::path game = folder_ / "game";
  Writer_GameFolder data = WindowGame();
  // A parallel event, invisible: a line for the log, then a second's wait, again and again.
  Game_MapEventData writer;
  writer.id = 1;
  writer.name = "LogWriter";
  writer.x = 1;
  writer.y = 1;
  writer.pages[0].trigger = 2;
  writer.pages[0].options[0] = 0xFF;  // no base chip
  writer.pages[0].commands = {EventCommand({106}, {"garden log line"}), EventCommandOf(180, {60}),
                              Game_EventCommand{}};
  data.maps[0].map.events.push_back(writer);
  ASSERT_TRUE(WriteWindowGame(data, game));
  const fs::path reference = folder_ / "headless.png";
  ASSERT_EQ(RunHeadless(player, game, reference), 0);

  // Both windows up and the log showing a line: the first shot of the screen. Then a shot a
  // second until the debug window's picture has changed: the last shot.
  const fs::path script = folder_ / "steps.sh";
  std::ofstream(script)
      << WindowScriptPrologue()
      << "debug_at() { xwininfo -root -tree 2>/dev/null | grep -F '(\"player\" \"player\")' |\n"
         "  grep -F ' 198x480+' | awk '{print $NF}' | head -n 1; }\n"
         "crop() { convert \"$1\" -crop \"198x480$at\" +repage \"$2\"; }\n"
         "debug_shown() {\n"
         "  at=$(debug_at); [ -n \"$at\" ] || return 1\n"
         "  timeout 10 import -window root \"$3/first.png\" && crop \"$3/first.png\" \"$3/a.png\" "
         "&&\n"
         "    [ \"$(identify -format %k \"$3/a.png\")\" -ge 2 ]\n"
         "}\n"
         "wait_for debug_shown \"$@\" || finish 5\n"
         "xwininfo -root -tree > \"$3/tree.txt\"\n"
         "n=0\n"
         "while [ $n -lt 90 ]; do\n"
         "  n=$((n + 1)); sleep 1\n"
         "  timeout 10 import -window root \"$3/last.png\" || continue\n"
         "  crop \"$3/last.png\" \"$3/b.png\"\n"
         "  compare -metric AE \"$3/a.png\" \"$3/b.png\" null: 2>/dev/null || finish 0\n"
         "done\n"
         "note 'the debug window never changed'; finish 6\n";
  const std::string command = "cd '" + game.string() +
                              "' && PLAYER_WORDS='Test_Of_Main Use_Debug_Window' timeout 300 "
                              "xvfb-run -a -s '-screen 0 1280x720x24' sh '" +
                              script.string() + "' '" + game.string() + "' '" + player + "' '" +
                              folder_.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n"
                                             << Harness_ReadFileText(folder_ / "progress.log");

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

}  // namespace

}  // namespace window_debug_log_test
