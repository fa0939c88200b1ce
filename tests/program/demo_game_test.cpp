// The demo game end to end: built by the same function as make_demo into a temporary
// folder, then run by the whole program on the headless device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "demo/demo_game.h"
#include "demo/demo_mist.h"
#include "game_globals.h"
#include "platform/gfx_image_io.h"
#include "platform/headless.h"
#include "platform/sys.h"
#include "shell/game_main.h"

namespace fs = std::filesystem;

namespace {

class DemoGameTest : public ::testing::Test {
 protected:
  DemoGameTest() {
    folder_ = fs::path(::testing::TempDir()) /
              ("demo_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    globals_->ProgramFolder = folder_.string() + "/";
  }
  ~DemoGameTest() override {
    Sys_End();
    fs::remove_all(folder_);
  }
  void Build() {
    std::string error;
    ASSERT_TRUE(BuildDemoGame(folder_.string(), error)) << error;
  }

  fs::path folder_;
  ScopedGlobals globals_;
};

bool DecodeFile(const fs::path& path, Gfx_Image& image) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  std::string error;
  return Gfx_DecodeImage(bytes.data(), bytes.size(), image, error);
}

}  // namespace

TEST_F(DemoGameTest, ImagesHaveTheSizesTheTilesAndSheetsAsk) {
  Build();
  const fs::path data = folder_ / "Data";
  struct Case {
    const char* name;
    int width;
    int height;
  };
  const int sheetW = 6 * kDemoTileSize;  // three patterns and three diagonal ones
  const int sheetH = 4 * kDemoTileSize;
  const Case cases[] = {{kDemoTileImage, 8 * kDemoTileSize, kDemoTileSize},
                        {kDemoWaterImage, 2 * kDemoTileSize, 5 * kDemoTileSize},
                        {kDemoHeroImage, sheetW, sheetH},
                        {kDemoMageImage, sheetW, sheetH},
                        {kDemoRangerImage, sheetW, sheetH},
                        {kDemoGardenerImage, sheetW, sheetH},
                        {kDemoVillagerImage, sheetW, sheetH},
                        {kDemoShadowImage, sheetW, sheetH},  // a base chip: laid out as a sheet
                        {kDemoSkinImage, 48, 48},            // nine cells
                        {kDemoChoiceCursorImage, 12, 12},    // cells no taller than half a row
                        {kDemoMessageCursorImage, 16, 24},   // two frames stacked
                        {kDemoMistImage, 640, 480}};         // one screen of fog
  for (const Case& c : cases) {
    Gfx_Image image;
    ASSERT_TRUE(DecodeFile(data / c.name, image)) << c.name;
    EXPECT_EQ(image.width, c.width) << c.name;
    EXPECT_EQ(image.height, c.height) << c.name;
  }
}

TEST_F(DemoGameTest, TheMapHasGroundWallsWaterAndOverCharacterTiles) {
  const Writer_GameFolder game = DemoGameData();
  const Game_MapData& map = game.maps[0].map;
  ASSERT_EQ(map.mapInfo.width, kDemoMapWidth);
  ASSERT_EQ(map.mapInfo.height, kDemoMapHeight);
  EXPECT_EQ(map.Cell(0, 0, 0), kDemoWall);
  EXPECT_EQ(map.Cell(0, 2, 3), kDemoGrass);           // the start position stands on grass
  EXPECT_EQ(map.Cell(0, 26, 20), 2 * 100000 + 4444);  // open water in the middle of the lake
  bool shore = false;
  bool crown = false;
  for (int x = 0; x < kDemoMapWidth; ++x)
    for (int y = 0; y < kDemoMapHeight; ++y) {
      const int32_t v = map.Cell(0, x, y);
      if (v / 100000 == 2 && v % 100000 != 4444) shore = true;
      if (map.Cell(1, x, y) == kDemoCrown) crown = true;
    }
  EXPECT_TRUE(shore);
  EXPECT_TRUE(crown);
  EXPECT_EQ(game.tileSets[0].flagWords[32 + kDemoWall] & 0xF, 0xF);
  EXPECT_NE(game.tileSets[0].flagWords[32 + kDemoCrown] & 0x10, 0);
}

// Each part of the demo adds its own events; two with one ID would make one of them
// unreachable by number (its pages, self variables and route commands go to the other).
TEST_F(DemoGameTest, EveryEventOfAMapHasItsOwnId) {
  const Writer_GameFolder game = DemoGameData();
  for (const auto& entry : game.maps) {
    std::vector<int32_t> ids;
    for (const Game_MapEventData& event : entry.map.events) ids.push_back(event.id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << entry.map.events.size();
  }
}

TEST_F(DemoGameTest, ThePlayerRunsTheDemoAndShowsTheMap) {
  Build();
  Headless_Config config;
  config.passLimit = 40;
  Headless_Start(config);
  const std::vector<std::string> words;
  EXPECT_EQ(RunPlayer(words), 0);
  EXPECT_GE(Headless_Pass(), 40);
  EXPECT_EQ(G().GameScreen.transferX, 2 * kDemoStartX);  // in half tiles
  EXPECT_EQ(G().GameScreen.transferY, 2 * kDemoStartY);
  // The window's title line begins with the game's title; its key hints speak English, as
  // the game does (Game.dat's interface language).
  const std::vector<std::string> titles = Headless_TitleLog();
  ASSERT_FALSE(titles.empty());
  EXPECT_TRUE(titles.back().starts_with(kDemoTitle)) << titles.back();
  EXPECT_TRUE(titles.back().ends_with("F4:Change Display / F8:Change Info")) << titles.back();
  EXPECT_EQ(G().UiLanguage, 1);
  EXPECT_FALSE(fs::exists(folder_ / "Game_ErrorLog.txt") &&
               fs::file_size(folder_ / "Game_ErrorLog.txt") > 0);

  std::vector<uint32_t> frame;
  int w = 0;
  int h = 0;
  ASSERT_TRUE(Headless_LastFrame(frame, w, h));
  // Grass colour somewhere on screen: the tile image was read and drawn.
  EXPECT_NE(std::find(frame.begin(), frame.end(), 0xFF68AA4Cu), frame.end());
  // The mist: fog entry 0, moving with the map (its divisor read again from the entry).
  EXPECT_EQ(G().GameSystem.fogNumber, 0);
  EXPECT_EQ(G().GameSystem.fogOpacity, kDemoMistOpacity);
  EXPECT_EQ(G().GameSystem.fogParallax, 1);
}
