// The demo's house in-process on the headless device: up through the door (a transfer to the
// house map), up to the bookshelf and the action key (the plants table read from the user
// database and shown, then the falling pot's shake), and down out of the house again. The
// shelf and the pot are seen on the screen, and so are the pot's shards and the shake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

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

// Pixels of `colour` in the tile (tx, ty) of a 640-pixel-wide frame.
int InTile(const std::vector<uint32_t>& frame, int tx, int ty, uint32_t colour) {
  int n = 0;
  for (int y = ty * kDemoTileSize; y < (ty + 1) * kDemoTileSize; ++y) {
    for (int x = tx * kDemoTileSize; x < (tx + 1) * kDemoTileSize; ++x) {
      n += frame[static_cast<size_t>(y) * 640 + x] == colour;
    }
  }
  return n;
}

// How far the row `y` of `frame` lies to the right of the same row of `rest` (-24..24): the
// shift that makes most of the middle of the row match.
int ShiftOf(const std::vector<uint32_t>& frame, const std::vector<uint32_t>& rest, int y) {
  int best = 0, bestMatches = -1;
  for (int dx = -24; dx <= 24; ++dx) {
    int matches = 0;
    for (int x = 100; x < 540; ++x) {
      matches +=
          frame[static_cast<size_t>(y) * 640 + x] == rest[static_cast<size_t>(y) * 640 + x - dx];
    }
    if (matches > bestMatches) {
      bestMatches = matches;
      best = dx;
    }
  }
  return best;
}

std::vector<uint32_t> LastFrame() {
  std::vector<uint32_t> frame;
  int w = 0, h = 0;
  EXPECT_TRUE(Headless_LastFrame(frame, w, h));
  EXPECT_EQ(w, 640);
  return frame;
}

constexpr uint32_t kRedSpine = 0xFFB23030u;  // a book on the shelf (178, 48, 48)
constexpr uint32_t kClay = 0xFFC4643Cu;      // the pot and its shards (196, 100, 60)

class DemoHouseTest : public ::testing::Test {
 protected:
  void Start() {
    std::string error;
    ASSERT_TRUE(BuildDemoGame(folder_.path(), error)) << error;
    Headless_Config config;
    for (const auto& [pass, key] : Script()) config.script[pass].keys = {key};
    ASSERT_TRUE(game_.Start(config)) << game_.error();
  }
  bool RunUntil(int last, const std::function<bool()>& done) { return game_.RunUntil(last, done); }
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

  // Up to the shelf and the action key: the counts by row name, shown in the message. The
  // shelf spans three tiles of the back wall, the pot stands on its right end.
  RunUntil(365, [] { return false; });
  EXPECT_EQ(CellX(), kDemoBookX);
  EXPECT_EQ(CellY(), kDemoBookY + 1);
  const std::vector<uint32_t> before = LastFrame();
  for (int x = kDemoBookX - 1; x <= kDemoBookX + 1; ++x) {
    EXPECT_GT(InTile(before, x, kDemoBookY, kRedSpine), 10) << x;
  }
  EXPECT_GT(InTile(before, kDemoPotX, kDemoBookY, kClay), 40);
  EXPECT_EQ(InTile(before, kDemoPotX, kDemoBookY + 1, kClay), 0);
  ASSERT_TRUE(RunUntil(515, [&] { return g.GameScreen.messageShowing; }));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g.GameVariables.GetNumber(kDemoPlantVariable + i, nullptr), kDemoPlantCounts[i]);
  }
  EXPECT_NE(g.GameScreen.lastMessageText.find("Roses 12   Tulips 30   Lilies 7"), std::string::npos)
      << g.GameScreen.lastMessageText;

  // The confirm: the pot falls and the room shakes sideways, far enough and long enough to be
  // seen: still a second after the fall, while the message tells of it.
  const std::vector<uint32_t> rest = LastFrame();
  ASSERT_TRUE(RunUntil(600, [&] { return g.GameMap.shakeDurationX > 0; }));
  const int fell = Headless_Pass();
  const int wallRow = kDemoRoomTop * kDemoTileSize + 4;
  int widest = 0, late = 0;
  RunUntil(fell + kDemoShakeFrames + 10, [&] {
    const int shift = std::abs(ShiftOf(LastFrame(), rest, wallRow));
    widest = std::max(widest, shift);
    if (Headless_Pass() >= fell + 60) late = std::max(late, shift);
    return false;
  });
  EXPECT_GE(widest, 12);
  EXPECT_GE(late, 6);
  EXPECT_NE(g.GameScreen.lastMessageText.find("flowerpot"), std::string::npos);
  // At rest again: the pot is gone from the shelf, its shards lie on the floor below.
  const std::vector<uint32_t> after = LastFrame();
  EXPECT_EQ(ShiftOf(after, rest, wallRow), 0);
  EXPECT_EQ(InTile(after, kDemoPotX, kDemoBookY, kClay), 0);
  EXPECT_GT(InTile(after, kDemoPotX, kDemoBookY + 1, kClay), 40);

  // Down and out: back on the garden map in front of the door.
  ASSERT_TRUE(RunUntil(1000, [&] { return g.GameMap.mapId == 0; }));
  RunUntil(1000, [] { return false; });
  EXPECT_EQ(CellX(), kDemoOutsideX);
  EXPECT_EQ(CellY(), kDemoOutsideY);

  const fs::path log = fs::path(folder_.path()) / "Game_ErrorLog.txt";
  EXPECT_FALSE(fs::exists(log) && fs::file_size(log) > 0);
}

}  // namespace
