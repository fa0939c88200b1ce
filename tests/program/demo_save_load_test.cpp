// The demo's save point, in-process on the headless device: walk to the first stone and
// save, walk on to the second and load: the party stands where it saved, the save file is
// the game's slot 1 and nothing was reported. The stones say what really happened: a save
// that failed (its error box closed with Enter) is no saved journey, in the run that saved
// before or in a new one, and with no save the load stone says so and loads nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "catalogue/catalogue.h"
#include "demo/demo_game.h"
#include "demo/demo_save_point.h"
#include "game_globals.h"
#include "harness/file_text.h"
#include "harness/running_game.h"
#include "interpreter/game_random.h"
#include "platform/headless.h"
#include "support/failing_writes.h"

namespace demo_save_load_test {

namespace fs = std::filesystem;

namespace {

constexpr int kLeft = 0xCB;
constexpr int kDown = 0xD0;
constexpr int kEnter = 0x1C;

// Two steps down to face the save stone, talk (the save, then its message, closed by the
// next press); two steps left, turn down to the load stone, talk, close its message: the load.
const std::map<int, int> kScript = {{30, kDown},   {60, kDown},   {100, kEnter},
                                    {200, kEnter}, {240, kLeft},  {270, kLeft},
                                    {300, kDown},  {340, kEnter}, {440, kEnter}};
// Two steps down to face the save stone, save, close its message.
const std::map<int, int> kSaveScript = {{30, kDown}, {60, kDown}, {100, kEnter}, {200, kEnter}};

// Enter held at every message check of passes [first, last] from the third on: it closes an
// error box raised in one of them (the frame itself reads its keys before).
void CloseBoxesIn(Headless_Config& config, int first, int last) {
  for (int pass = first; pass <= last; ++pass) {
    for (int check = 3; check <= 40; ++check) config.checkScript[{pass, check}].keys = {kEnter};
  }
}

class DemoSaveLoadTest : public ::testing::Test {
 protected:
  void Start(const std::map<int, int>& keys, const std::function<void(Headless_Config&)>& more) {
    StartIn(game_, keys, more);
  }
  // Builds the game the first time only: a later run finds what an earlier one saved.
  void StartIn(Harness_RunningGame& game, const std::map<int, int>& keys,
               const std::function<void(Headless_Config&)>& more) {
    std::string error;
    if (!built_) {
      ASSERT_TRUE(BuildDemoGame(folder_.path(), error)) << error;
    }
    built_ = true;
    Headless_Config config;
    for (const auto& [pass, key] : keys) config.script[pass].keys = {key};
    if (more) more(config);
    ASSERT_TRUE(game.Start(config)) << game.error();
  }
  bool RunUntil(int last, const std::function<bool()>& done) { return game_.RunUntil(last, done); }
  static int CellX() { return G().GamePlayer.x / 2; }
  static int CellY() { return G().GamePlayer.y / 2; }

  Harness_TempFolder folder_{"demo_save"};
  bool built_ = false;
  Harness_RunningGame game_{folder_.path()};
};

TEST_F(DemoSaveLoadTest, WalkSaveWalkLoadStandsWhereItSaved) {
  Start(kScript, nullptr);
  Game_Globals& g = G();
  const fs::path save = fs::path(g.ProgramFolder) / "Save" / "SaveData01.sav";

  ASSERT_TRUE(RunUntil(120, [&] { return fs::exists(save); }));
  EXPECT_EQ(CellX(), kDemoSaveStoneX);
  EXPECT_EQ(CellY(), kDemoSaveStoneY - 1);
  EXPECT_EQ(g.GameSystem.lastSaveSlot, kDemoSaveSlot);

  ASSERT_TRUE(
      RunUntil(335, [&] { return CellX() == kDemoLoadStoneX && g.GamePlayer.direction == 2; }));
  EXPECT_EQ(CellY(), kDemoLoadStoneY - 1);

  ASSERT_TRUE(RunUntil(600, [&] { return CellX() == kDemoSaveStoneX; }));
  EXPECT_EQ(CellY(), kDemoSaveStoneY - 1);
  RunUntil(620, [] { return false; });
  EXPECT_EQ(CellX(), kDemoSaveStoneX);

  EXPECT_EQ(g.GameScreen.lastMessageText, kDemoLoadText);
  const fs::path log = fs::path(folder_.path()) / "Game_ErrorLog.txt";
  EXPECT_FALSE(fs::exists(log) && fs::file_size(log) > 0);
}

// Saved once; then the file cannot be replaced (a folder stands in its place) and the second
// save fails: the stone says so, and the box told why.
TEST_F(DemoSaveLoadTest, ASaveThatFailsIsNoSavedJourney) {
  Start({{30, kDown}, {60, kDown}, {100, kEnter}, {200, kEnter}, {300, kEnter}, {420, kEnter}},
        [](Headless_Config& config) { CloseBoxesIn(config, 295, 330); });
  Game_Globals& g = G();
  const fs::path save = fs::path(g.ProgramFolder) / "Save" / "SaveData01.sav";
  ASSERT_TRUE(RunUntil(190, [&] { return g.GameScreen.messageShowing; }));
  EXPECT_EQ(g.GameScreen.lastMessageText, kDemoSavedText);

  RunUntil(250, [] { return false; });
  ASSERT_FALSE(g.GameScreen.messageShowing);
  fs::remove(save);
  fs::create_directory(save);
  ASSERT_TRUE(RunUntil(400, [&] { return g.GameScreen.messageShowing; }));
  EXPECT_EQ(g.GameScreen.lastMessageText, kDemoNotSavedText);
  EXPECT_NE(
      g.GameScreen.lastErrorText.find(LookupMessageUtf8(
          "エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください")),
      std::string::npos)
      << g.GameScreen.lastErrorText;
  EXPECT_FALSE(Headless_IsStuck());
}

// A run saved and ended; a new run starts without loading and saves where no file may grow
// past 1 KiB: the save fails, and the stone says so although the game saves as the earlier
// run first did, and the file is the earlier run's. Each start takes its first random seed
// from the clock: two seeds stand for the two readings.
TEST_F(DemoSaveLoadTest, AFailedSaveAfterANewStartIsNoSavedJourney) {
  const fs::path save = fs::path(folder_.path()) / "Save" / "SaveData01.sav";
  {
    Harness_RunningGame earlier(folder_.path());
    NextRandom(2, 1234567);
    StartIn(earlier, kSaveScript, nullptr);
    ASSERT_TRUE(earlier.RunUntil(190, [] { return G().GameScreen.messageShowing; }));
    ASSERT_EQ(G().GameScreen.lastMessageText, kDemoSavedText);
    earlier.RunTo(250);
  }
  const std::string saved = Harness_ReadFileText(save);
  ASSERT_FALSE(saved.empty());

  NextRandom(2, 7654321);
  Start(kSaveScript, [](Headless_Config& config) { CloseBoxesIn(config, 95, 130); });
  Game_Globals& g = G();
  {
    const FileSizeLimit limit(1024);
    ASSERT_TRUE(RunUntil(190, [&] { return g.GameScreen.messageShowing; }));
  }
  EXPECT_EQ(g.GameScreen.lastMessageText, kDemoNotSavedText);
  EXPECT_NE(
      g.GameScreen.lastErrorText.find(LookupMessageUtf8("ファイルサイズの上限を超えました。")),
      std::string::npos)
      << g.GameScreen.lastErrorText;
  EXPECT_EQ(Harness_ReadFileText(save), saved);
}

// No save yet: the load stone says so and the party stays where it is.
TEST_F(DemoSaveLoadTest, WithoutASaveTheLoadStoneSaysSoAndLoadsNothing) {
  Start({{30, kDown}, {60, kDown}, {240, kLeft}, {270, kLeft}, {300, kDown}, {340, kEnter}},
        nullptr);
  Game_Globals& g = G();
  ASSERT_TRUE(RunUntil(430, [&] { return g.GameScreen.messageShowing; }));
  EXPECT_EQ(g.GameScreen.lastMessageText, kDemoNoSaveText);
  RunUntil(500, [] { return false; });
  EXPECT_EQ(CellX(), kDemoLoadStoneX);
  EXPECT_EQ(CellY(), kDemoLoadStoneY - 1);
  EXPECT_FALSE(fs::exists(fs::path(g.ProgramFolder) / "Save" / "SaveData01.sav"));
  const fs::path log = fs::path(folder_.path()) / "Game_ErrorLog.txt";
  EXPECT_FALSE(fs::exists(log) && fs::file_size(log) > 0);
}

}  // namespace

}  // namespace demo_save_load_test
