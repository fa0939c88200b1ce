// The player under a file-size limit, as a shell's "ulimit -f" leaves it: the signal the
// system sends at the limit keeps its default, which ends a process, until the player starts.
// A save and a screenshot past the limit fail as on a full disk, and the game goes on.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/file_text.h"
#include "platform/file_write.h"
#include "running_game_fixture.h"
#include "save/save_manager.h"

namespace file_size_limit_test {

namespace fs = std::filesystem;

namespace {

constexpr rlim_t kLimit = 1024;  // above Game.ini, below any save or 640 x 480 PNG

class FileSizeLimitTest : public RunningGameTest {
 protected:
  // Every name in the game folder and its save folder that a write left behind.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(folder_.path())) {
      const std::string name = entry.path().filename().string();
      if (File_IsWriteTemporaryName(name) || name.starts_with("ScreenShot_")) left.push_back(name);
    }
    return left;
  }

  // Run in a child process: starts the game, saves, puts the limit on, then saves a larger
  // game and takes a shot in pass 3; both must fail and be told, and the game go on.
  void RunUnderTheLimit() {
    Writer_GameFolder game = Game();
    game.gameDat.bytes[25] = 0;  // F11 only ends the screenshot notice
    Start(game, Keys({{3, {kKeyPrintScreen, kKeyF11}}}));
    std::vector<std::string> told;
    SetDataReportSink([&](const Game_DataReport& r) { told.push_back(r.lines.at(0)); });
    Game_SaveManager& saves = G().SaveManager;
    ASSERT_TRUE(saves.Save(1, "Save/SaveData"));
    const std::string path = folder_.path() + "/Save/SaveData01.sav";
    const std::string before = Harness_ReadFileText(path);

    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = kLimit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    G().GameVariables.stringVariables.resize(1);
    G().GameVariables.stringVariables[0] = std::string(8 * kLimit, 'x');
    EXPECT_FALSE(saves.Save(1, "Save/SaveData"));
    EXPECT_EQ(told, std::vector<std::string>{"ファイルサイズの上限を超えました。"});
    EXPECT_EQ(Harness_ReadFileText(path), before);

    Pass(5);
    bool shotTold = false;
    for (const RecordedText& t : text_->drawn)
      shotTold |= t.text == "ファイルサイズの上限を超えました。";
    EXPECT_TRUE(shotTold);
    EXPECT_EQ(Headless_Pass(), 5);
    EXPECT_EQ(G().GameScreen.runState, 1);
    EXPECT_TRUE(Temporaries().empty());
    SetDataReportSink({});
  }
};

TEST_F(FileSizeLimitTest, ASaveAndAShotPastTheLimitFailAndTheGameGoesOn) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(SIGXFSZ, &standard, nullptr);
    RunUnderTheLimit();
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFSIGNALED(status)) << "the player was ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the run under the limit failed (above)";
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

}  // namespace

}  // namespace file_size_limit_test
