// A request to end the program (SIGTERM, as a desktop session's end sends it) while a message
// box is open, in a real X server (Xvfb, no window manager): the player ends through its
// usual exit, Game.ini written, and a failure on the way goes to the error log instead of a
// box that nobody answers. Skipped where Xvfb or xwininfo is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "harness/file_text.h"
#include "window_game.h"
#include "writers/event_writer.h"

namespace fs = std::filesystem;

namespace window_end_request_test {

namespace {

enum class Box { Message, Error };

struct EndCase {
  const char* name;
  // A message box of its own (the debug-text command's), or the error box drawn over the
  // game (the speech command's: no longer offered), which logs its report before it waits.
  Box box;
  const char* beforeTheRequest;  // sh, run in the game folder once the box is open
  const char* file;              // in the game folder after the exit
  const char* holds;             // a text the file holds
};

void PrintTo(const EndCase& c, std::ostream* out) {
  *out << c.name;
}

class WindowEndRequestTest : public WindowTestFolder,
                             public ::testing::WithParamInterface<EndCase> {
 protected:
  WindowEndRequestTest() : WindowTestFolder("window_end_request") {}
};

// The box is open: the case's step, then SIGTERM; the player's exit status and the time it
// took (ms) go to ended.txt.
TEST_P(WindowEndRequestTest, SigtermWithABoxOpenEndsThePlayerThroughItsExit) {
  for (const char* tool : {"Xvfb", "xwininfo"}) {
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const std::string player = std::string(PLAYER_BINARY_DIR) + "/player";
  ASSERT_TRUE(fs::exists(player)) << player;
  const fs::path game = folder_ / "game";
  const bool message = GetParam().box == Box::Message;
  ASSERT_TRUE(WriteWindowGame(
      WindowGameRepeating("BoxOpener",
                          message ? EventCommand({106}, {"MessageBox:Nobody is here to answer."})
                                  : EventCommandOf(141)),
      game));
  const fs::path script = folder_ / "steps.sh";
  std::ofstream(script)
      << WindowScriptPrologue() << "box_open() {\n"
      << (message ? "  xwininfo -root -tree 2>/dev/null | grep -qF '\"Message\": (\"player\" "
                    "\"player\")'\n"
                  : "  test -s Game_ErrorLog.txt\n")
      << "}\n"
         "wait_for box_open || finish 5\n"
      << GetParam().beforeTheRequest
      << "\n"
         "start=$(date +%s%N)\n"
         "kill -TERM $pid\n"
         "n=0\n"
         "while kill -0 $pid 2>/dev/null; do\n"
         "  n=$((n + 1)); [ $n -ge 200 ] && { note 'still running 10 s later'; break; }\n"
         "  sleep 0.05\n"
         "done\n"
         // A player that goes on heeds no SIGTERM: it is killed, its status then 137.
         "kill -KILL $pid 2>/dev/null\n"
         "wait $pid; status=$?\n"
         "echo \"$status $(( ($(date +%s%N) - start) / 1000000 ))\" > \"$3/ended.txt\"\n"
         "note \"ended: $(cat \"$3/ended.txt\")\"\n"
         "exit 0\n";
  const std::string command = "cd '" + game.string() + "' && timeout 300 " +
                              InPrivateXServer("640x480") + "sh '" + script.string() + "' '" +
                              game.string() + "' '" + player + "' '" + folder_.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n"
                                             << Harness_ReadFileText(folder_ / "progress.log");
  std::istringstream ended(Harness_ReadFileText(folder_ / "ended.txt"));
  int status = -1, ms = -1;
  ended >> status >> ms;
  EXPECT_EQ(status, 0);
  const std::string text = Harness_ReadFileText(game / GetParam().file);
  EXPECT_NE(text.find(GetParam().holds), std::string::npos) << GetParam().file << ":\n" << text;
  std::printf("%s: ended %d ms after the request\n", GetParam().name, ms);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowEndRequestTest,
    ::testing::Values(
        // Written anew at the exit.
        EndCase{"GameIniWritten", Box::Message, "rm -f Game.ini", "Game.ini", "Start=0"},
        // Its write fails: the failure's box would wait for a key; its text is logged.
        EndCase{"GameIniUnwritable", Box::Message, "rm -f Game.ini && mkdir Game.ini",
                "Game_ErrorLog.txt", "Game.ini"},
        EndCase{"ErrorBoxOverTheGame", Box::Error, "rm -f Game.ini", "Game.ini", "Start=0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace window_end_request_test
