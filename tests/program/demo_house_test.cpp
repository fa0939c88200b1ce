// The demo's house in-process on the headless device: up through the door (a transfer to the
// house map), up to the bookshelf and the action key (the plants table read from the user
// database and shown, then the falling pot's shake), and down out of the house again.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "demo/demo_game.h"
#include "demo/demo_house.h"
#include "game_globals.h"
#include "harness/running_game.h"
#include "platform/headless.h"

namespace fs = std::filesystem;

namespace {

constexpr int kUp = 0xC8;
constexpr int kDown = 0xD0;
constexpr int kEnter = 0x1C;

// Four steps up to the door; five up to the shelf; the action key; two confirms; six steps
// down, the last onto the way out. Each key is held for one pass, far apart.
std::map<int, int> Script() {
  std::map<int, int> script;
  int pass = 30;
  for (int i = 0; i < 4; ++i, pass += 30) script[pass] = kUp;
  pass = 210;
  for (int i = 0; i < 5; ++i, pass += 30) script[pass] = kUp;
  script[370] = kEnter;
  script[520] = kEnter;
  script[670] = kEnter;
  pass = 760;
  for (int i = 0; i < 6; ++i, pass += 30) script[pass] = kDown;
  return script;
}

class DemoHouseTest : public ::testing::Test {
 protected:
  void Start() {
    std::string error;
    ASSERT_TRUE(BuildDemoGame(folder_.path(), error)) << error;
    Headless_Config config;
    for (const auto& [pass, key] : Script()) config.script[pass].keys = {key};
    ASSERT_TRUE(game_.Start(config)) << game_.error();
  }
  bool RunUntil(int last, const std::function<bool()>& done) {
    while (Headless_Pass() < last) {
      game_.Pass();
      if (done()) return true;
    }
    return done();
  }
  static int CellX() { return G().GamePlayer.x / 2; }
  static int CellY() { return G().GamePlayer.y / 2; }

  Harness_TempFolder folder_{"demo_house"};
  Harness_RunningGame game_{folder_.path()};
};

TEST_F(DemoHouseTest, ThroughTheDoorReadTheBookAndBackOut) {
  Start();
  Game_Globals& g = G();
  ASSERT_TRUE(RunUntil(25, [&] { return g.GameMap.mapId == 0 && Headless_Pass() >= 20; }));

  // Up onto the door: the house map, the player just inside.
  ASSERT_TRUE(RunUntil(205, [&] { return g.GameMap.mapId == kDemoHouseMap; }));
  RunUntil(205, [] { return false; });
  EXPECT_EQ(CellX(), kDemoInsideX);
  EXPECT_EQ(CellY(), kDemoInsideY);
  EXPECT_EQ(g.GameMap.GetWidth(), kDemoHouseWidth);

  // Up to the shelf and the action key: the counts by row name, shown in the message.
  RunUntil(365, [] { return false; });
  EXPECT_EQ(CellX(), kDemoBookX);
  EXPECT_EQ(CellY(), kDemoBookY + 1);
  ASSERT_TRUE(RunUntil(515, [&] { return g.GameScreen.messageShowing; }));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g.GameVariables.GetNumber(kDemoPlantVariable + i, nullptr), kDemoPlantCounts[i]);
  }
  EXPECT_NE(g.GameScreen.lastMessageText.find("Roses 12   Tulips 30   Lilies 7"), std::string::npos)
      << g.GameScreen.lastMessageText;

  // The confirm: the pot falls and the screen shakes sideways.
  ASSERT_TRUE(RunUntil(600, [&] { return g.GameMap.shakeDurationX > 0; }));
  EXPECT_TRUE(RunUntil(665, [&] { return g.GameMap.shakeOffsetX != 0; }));
  EXPECT_NE(g.GameScreen.lastMessageText.find("flowerpot"), std::string::npos);

  // Down and out: back on the garden map in front of the door.
  ASSERT_TRUE(RunUntil(1000, [&] { return g.GameMap.mapId == 0; }));
  RunUntil(1000, [] { return false; });
  EXPECT_EQ(CellX(), kDemoOutsideX);
  EXPECT_EQ(CellY(), kDemoOutsideY);

  const fs::path log = fs::path(folder_.path()) / "Game_ErrorLog.txt";
  EXPECT_FALSE(fs::exists(log) && fs::file_size(log) > 0);
}

}  // namespace
