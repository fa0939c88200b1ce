// The demo's save point, in-process on the headless device: walk to the first stone and
// save, walk on to the second and load: the party stands where it saved, the save file is
// the game's slot 1 and nothing was reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "demo/demo_game.h"
#include "demo/demo_save_point.h"
#include "game_globals.h"
#include "harness/running_game.h"
#include "platform/headless.h"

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

class DemoSaveLoadTest : public ::testing::Test {
 protected:
  bool RunUntil(int last, const std::function<bool()>& done) {
    while (Headless_Pass() < last) {
      game_.Pass();
      if (done()) return true;
    }
    return done();
  }
  static int CellX() { return G().GamePlayer.x / 2; }
  static int CellY() { return G().GamePlayer.y / 2; }

  Harness_TempFolder folder_{"demo_save"};
  Harness_RunningGame game_{folder_.path()};
};

TEST_F(DemoSaveLoadTest, WalkSaveWalkLoadStandsWhereItSaved) {
  std::string error;
  ASSERT_TRUE(BuildDemoGame(folder_.path(), error)) << error;
  Headless_Config config;
  for (const auto& [pass, key] : kScript) config.script[pass].keys = {key};
  ASSERT_TRUE(game_.Start(config)) << game_.error();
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

  const fs::path log = fs::path(folder_.path()) / "Game_ErrorLog.txt";
  EXPECT_FALSE(fs::exists(log) && fs::file_size(log) > 0);
}

}  // namespace

}  // namespace demo_save_load_test
