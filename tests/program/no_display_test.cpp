// The player in a session without a display, SDL's video driver left to SDL: it falls back to
// a driver that shows nothing, and the game would run unseen without end (and wait for ever
// on a box nobody can see). The player ends at start-up instead with status 1, and its error
// stream says why, in the start-up box's text too, and how to run without a display.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "harness/file_text.h"
#include "harness/running_game.h"
#include "writers/game_folder_writer.h"

namespace no_display_test {

namespace fs = std::filesystem;

// A display name that no server answers: the X servers of other tests take the lowest free
// numbers.
std::string UnservedDisplay() {
  for (int n = 9900;; ++n) {
    const std::string number = std::to_string(n);
    if (!fs::exists("/tmp/.X11-unix/X" + number) && !fs::exists("/tmp/.X" + number + "-lock")) {
      return ":" + number;
    }
  }
}

struct NoDisplay {
  const char* name;
  bool empty;  // DISPLAY empty, else naming no server
};

void PrintTo(const NoDisplay& c, std::ostream* out) {
  *out << c.name;
}

class NoDisplayTest : public ::testing::TestWithParam<NoDisplay> {};

TEST_P(NoDisplayTest, ThePlayerEndsAtStartUpAndNamesTheHeadlessDevice) {
  const NoDisplay& c = GetParam();
  Harness_TempFolder root(std::string("no_display_") + c.name);
  const fs::path game = fs::path(root.path()) / "game";
  ASSERT_TRUE(Writer_GameFolder::Minimal().Write(game.string()));
  // A player that runs unseen is ended by the timeout (status 124).
  const std::string command =
      "cd '" + game.string() +
      "' && env -u PLAYER_DEVICE -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY='" +
      (c.empty ? std::string() : UnservedDisplay()) + "' ASAN_OPTIONS=detect_leaks=0 timeout 60 '" +
      std::string(PLAYER_BINARY_DIR) + "/player' >out.log 2>err.log";
  const int status = std::system(command.c_str());
  const std::string err = Harness_ReadFileText(game / "err.log");
  ASSERT_TRUE(WIFEXITED(status)) << err;
  EXPECT_EQ(WEXITSTATUS(status), 1) << err;
  // The start-up box, with nowhere to show, goes to the error stream, the reason in it.
  const size_t at = err.find("[message box] ");
  ASSERT_NE(at, std::string::npos) << err;
  const std::string box = err.substr(at);
  EXPECT_NE(box.find("cannot open the window"), std::string::npos) << err;
  EXPECT_NE(box.find("PLAYER_DEVICE=headless"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Sessions, NoDisplayTest,
                         ::testing::Values(NoDisplay{"Empty", true}, NoDisplay{"NoServer", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace no_display_test
