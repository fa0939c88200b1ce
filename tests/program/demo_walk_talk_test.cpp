// The main road through the demo game, in-process on the headless device: start, the map,
// a walk by arrow keys, the action key on the gardener, his message and choices, the second
// answer and the variable it sets. Passes are stepped one by one as the frame loop runs
// them (begin pass, messages, flip, input, frame), so every step can be checked between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "demo/demo_game.h"
#include "demo_keys.h"
#include "game_globals.h"
#include "harness/running_game.h"
#include "platform/headless.h"
#include "shell/game_scene.h"

namespace demo_walk_talk_test {

namespace fs = std::filesystem;

namespace {

using demo_keys::kDown;
using demo_keys::kEnter;
using demo_keys::kToTheGardener;
using demo_keys::ScriptKeys;

// After the walk to the gardener and the talk: the second choice.
const std::map<int, int> kAnswer = {{400, kDown}, {420, kEnter}};

// Pixels of the frame inside a rectangle that have exactly the colour `argb`.
int CountColour(const std::vector<uint32_t>& frame, int width, int x0, int y0, int x1, int y1,
                uint32_t argb) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (frame[static_cast<size_t>(y) * width + x] == argb) ++n;
  return n;
}

class DemoWalkTalkTest : public ::testing::Test {
 protected:
  void Start() {
    std::string error;
    ASSERT_TRUE(BuildDemoGame(folder_.path(), error)) << error;
    Headless_Config config;
    ScriptKeys(config, kToTheGardener);
    ScriptKeys(config, kAnswer);
    ASSERT_TRUE(game_.Start(config)) << game_.error();
  }
  void Pass() { game_.Pass(); }
  // Passes until `done` holds, at most up to pass `last`; whether it held.
  bool RunUntil(int last, const std::function<bool()>& done = {}) {
    return game_.RunUntil(last, done);
  }

  std::vector<uint32_t> Frame() {
    std::vector<uint32_t> frame;
    int w = 0;
    int h = 0;
    EXPECT_TRUE(Headless_LastFrame(frame, w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    frame.resize(640 * 480);
    return frame;
  }

  static int CellX() { return G().GamePlayer.x / 2; }
  static int CellY() { return G().GamePlayer.y / 2; }
  // The view centred on the player, in quarter pixels, as the camera places it.
  static int CentredScrollX() { return (G().GamePlayer.x + 1) * 2 * kDemoTileSize - 2 * 640; }

  Harness_TempFolder folder_{"demo_walk"};
  Harness_RunningGame game_{folder_.path()};
};

TEST_F(DemoWalkTalkTest, WalkToTheGardenerTalkAndPickTheSecondAnswer) {
  Start();
  Game_Globals& g = G();

  // The map, the party at the start with its looks, the view centred on the player.
  ASSERT_TRUE(RunUntil(25, [&] { return g.GameMap.mapId == 0 && Headless_Pass() >= 20; }));
  EXPECT_EQ(CellX(), kDemoStartX);
  EXPECT_EQ(CellY(), kDemoStartY);
  EXPECT_EQ(g.GamePlayer.graphicName, kDemoHeroImage);
  ASSERT_GE(g.GamePlayer.followers.size(), 2u);
  EXPECT_EQ(g.GamePlayer.followers[0].graphicName, kDemoMageImage);
  EXPECT_EQ(g.GamePlayer.followers[1].graphicName, kDemoRangerImage);
  const int startScroll = g.GameMap.scrollX;
  EXPECT_EQ(startScroll, CentredScrollX());
  const auto villager = [&] {
    for (const Game_Event& e : g.GameMap.events) {
      if (e.id == kDemoVillagerEvent) return std::pair{e.x, e.y};
    }
    return std::pair{-1, -1};
  };
  const auto villagerAtStart = villager();
  ASSERT_NE(villagerAtStart.first, -1);

  // Two steps left along the path: the view follows.
  RunUntil(85);
  EXPECT_EQ(CellX(), kDemoStartX - 2);
  EXPECT_EQ(CellY(), kDemoStartY);
  EXPECT_LT(g.GameMap.scrollX, startScroll);

  // Three steps right: in front of the gardener, facing him.
  RunUntil(185);
  EXPECT_EQ(CellX(), kDemoGardenerX - 1);
  EXPECT_EQ(CellY(), kDemoGardenerY);
  EXPECT_EQ(g.GamePlayer.direction, 6);
  EXPECT_EQ(g.GameMap.scrollX, CentredScrollX());
  const std::vector<uint32_t> before = Frame();

  // Enter: the gardener's greeting opens and types out; the choices follow it.
  ASSERT_TRUE(RunUntil(230, [&] { return g.GameScreen.messageShowing; }));
  ASSERT_TRUE(RunUntil(395, [&] { return !g.GameScreen.pendingChoices.empty(); }));
  RunUntil(395);
  const std::vector<uint32_t> shown = Frame();
  // The text starts at (ScreenWidth / 2 / 20, ScreenHeight * 9.5 / 15) = (16, 304): the
  // colour token paints "Welcome" in text colour 2, the rest is in colour 0 (white).
  const uint32_t white = 0xFFFFFFFF;
  const uint32_t yellow = 0xFFFFD660;
  EXPECT_EQ(CountColour(before, 640, 16, 304, 640, 380, white), 0);
  EXPECT_GT(CountColour(shown, 640, 16, 304, 640, 380, white), 20);
  EXPECT_GT(CountColour(shown, 640, 16, 304, 200, 340, yellow), 10);
  // The choice window's skin has an opaque light rim.
  const uint32_t rim = 0xFFE2E6F4;
  EXPECT_EQ(CountColour(before, 640, 0, 0, 640, 480, rim), 0);
  EXPECT_GT(CountColour(shown, 640, 0, 0, 640, 480, rim), 40);
  EXPECT_EQ(g.GameVariables.GetNumber(kDemoCoinsVariable, nullptr), 0);

  // Down and Enter: the second answer, which hands over the gift.
  ASSERT_TRUE(RunUntil(
      480, [&] { return g.GameVariables.GetNumber(kDemoCoinsVariable, nullptr) == kDemoGift; }));
  EXPECT_TRUE(RunUntil(500, [&] { return g.GameScreen.messageShowing; }));

  // Meanwhile the villager has walked about the yard.
  EXPECT_NE(villager(), villagerAtStart);

  // Nothing on the way was reported.
  const fs::path log = fs::path(folder_.path()) / "Game_ErrorLog.txt";
  EXPECT_FALSE(fs::exists(log) && fs::file_size(log) > 0);
  EXPECT_TRUE(Headless_MessageLog().empty());
}

}  // namespace

}  // namespace demo_walk_talk_test
