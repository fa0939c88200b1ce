// The transfer of the player: the view centred on it, the map entered only when it changes.
#include "frame_fixture.h"
#include "map/game_player.h"
#include "presentation/graphic_cache.h"

namespace {

// One row of the table below: the player's cell in half tiles, the tile and screen sizes in
// pixels, the camera offset, the map's size in tiles and whether it loops, with the expected view
// position in quarter pixels.
struct ViewCase {
  const char* what;
  int32_t cell, tile, view, offset, mapTiles;
  bool loops;
  int32_t expected;
};

// The rows fit (2 x cell + 2) x tile - 2 x view, less four times the offset, clamped between 0 and
// 4 x (mapTiles x tile - view) unless the map loops: the first row gives 82 x 32 - 1280 = 1344,
// and a 40-tile map's far bound is 4 x (1280 - 640) = 2560.
TEST(CenteredViewPositionTest, CentresClampsAndLoops) {
  const ViewCase cases[] = {
      {"inside a wide map", 40, 32, 640, 0, 40, false, 1344},
      {"camera offset moves the view back", 40, 32, 640, 16, 40, false, 1280},
      {"near the left edge: 0", 10, 32, 640, 0, 40, false, 0},
      {"near the right edge: the far bound", 78, 32, 640, 0, 40, false, 2560},
      {"map exactly the screen's width", 10, 32, 640, 0, 20, false, 0},
      {"map smaller than the screen: 0, never negative", 10, 32, 640, -200, 10, false, 0},
      {"looping map: not clamped, may be negative", 2, 32, 640, 0, 40, true, -1088},
      {"looping map beyond the far bound", 78, 32, 640, 0, 40, true, 3776},
      {"16-pixel tiles, 320 wide", 30, 16, 320, 0, 30, false, 352},
  };
  for (const ViewCase& c : cases) {
    EXPECT_EQ(CenteredViewPosition(c.cell, c.tile, c.view, c.offset, c.mapTiles, c.loops),
              c.expected)
        << c.what;
  }
}

TEST_F(FrameTest, FirstFrameEntersTheStartMapAndCentresTheView) {
  Start(TwoMaps());
  Frame();
  Game_Globals& g = G();
  // A map of 20 x 15 tiles of 32 pixels fills the 640 x 480 screen, so both clamps leave 0.
  EXPECT_EQ(g.GameMap.mapId, 0);
  EXPECT_EQ(g.GamePlayer.x, 4);  // tile 2, 3 in half tiles
  EXPECT_EQ(g.GamePlayer.y, 6);
  EXPECT_EQ(g.GameMap.scrollX, 0);  // the map is as wide as the screen
  EXPECT_EQ(g.GameMap.scrollY, 0);
  EXPECT_EQ(scene().builtGeneration, g.GraphicCache.generation);
  EXPECT_TRUE(scene().drewLastPass);
}

TEST_F(FrameTest, TransferWithinTheMapKeepsMapSoundAndGraphics) {
  Start(TwoMaps());
  Frame();
  Game_Globals& g = G();
  g.GameMap.eventIdsByName["marker"] = 99;  // setting the map up would drop it
  const uint32_t generation = g.GraphicCache.generation;
  // The recorder takes the map sound port's place until it goes out of scope, so plays holds only
  // what the transfer frame asked for.
  RecordingSoundPort sound;
  g.GameSystem.cameraOffsetY = -8;
  g.GameScreen.transferPending = true;
  g.GameScreen.transferMap = 0;
  g.GameScreen.transferX = 30;
  g.GameScreen.transferY = 20;
  Frame();
  EXPECT_FALSE(g.GameScreen.transferPending);
  EXPECT_EQ(g.GamePlayer.x, 30);
  EXPECT_EQ(g.GamePlayer.y, 20);
  EXPECT_EQ(g.GameMap.eventIdsByName.count("marker"), 1u);
  EXPECT_TRUE(sound.plays.empty());
  // An unchanged generation shows that the sprites were not rebuilt for a transfer within the same
  // map.
  EXPECT_EQ(g.GraphicCache.generation, generation);
  // 15 rows of 32 pixels, the screen 480 high: the clamp leaves 0 whatever the offset.
  EXPECT_EQ(g.GameMap.scrollY, 0);
  for (const Game_Character& follower : g.GamePlayer.followers) {
    EXPECT_EQ(follower.x, 30);
    EXPECT_EQ(follower.y, 20);
  }
}

TEST_F(FrameTest, TransferToAnotherMapSetsItUpAndRebuildsTheSprites) {
  Writer_GameFolder game = TwoMaps();
  // Items 1 and 2 of map 1 become -1 instead of the fixture's -2, so entering it sends both sounds
  // to the port, the two plays counted below.
  game.systemDatabase.typeData[0].rows[1].numberCells = {0, -1, -1, 0, 0, 0, 0};
  Start(game);
  Frame();
  Game_Globals& g = G();
  const uint32_t generation = g.GraphicCache.generation;
  RecordingSoundPort sound;
  g.GameScreen.transferPending = true;
  g.GameScreen.transferMap = 1;
  g.GameScreen.transferX = 40;
  g.GameScreen.transferY = 30;
  Frame();
  EXPECT_EQ(g.GameMap.mapId, 1);
  EXPECT_EQ(g.GameMap.GetWidth(), 40);
  // (2 x 40 + 2) x 32 - 2 x 640 and (2 x 30 + 2) x 32 - 2 x 480, in quarter pixels.
  EXPECT_EQ(g.GameMap.scrollX, 1344);
  EXPECT_EQ(g.GameMap.scrollY, 1024);
  // The scene's display offset is the scroll in whole pixels: 1344 / 4 = 336 and 1024 / 4 = 256.
  EXPECT_EQ(scene().displayOffset, (std::array<int32_t, 2>{336, 256}));
  EXPECT_EQ(sound.plays.size(), 2u);  // the map's music and background sound (stop)
  EXPECT_GT(g.GraphicCache.generation, generation);
  EXPECT_EQ(scene().builtGeneration, g.GraphicCache.generation);
}

TEST_F(FrameTest, LoopingMapViewIsNotClamped) {
  Writer_GameFolder game = TwoMaps();
  // Item 3, the loop mode, set to 3 makes map 1 loop both ways, as the assertion below requires.
  game.systemDatabase.typeData[0].rows[1].numberCells = {0, -2, -2, 3, 0, 0, 0};
  Start(game);
  Frame();
  Game_Globals& g = G();
  g.GameScreen.transferPending = true;
  g.GameScreen.transferMap = 1;
  g.GameScreen.transferX = 2;
  g.GameScreen.transferY = 2;
  Frame();
  // Without looping both scrolls would clamp to 0, so the checks below would prove nothing.
  ASSERT_TRUE(g.GameMap.loopHorizontal && g.GameMap.loopVertical);
  // Cell 2 gives (2 x 2 + 2) x 32 - 2 x 640 = -1088, left negative.
  EXPECT_EQ(g.GameMap.scrollX, 6 * 32 - 2 * 640);
  EXPECT_EQ(g.GameMap.scrollY, 6 * 32 - 2 * 480);
}

TEST_F(FrameTest, TransferToAMissingMapEndsTheGame) {
  Start(TwoMaps());
  Frame();
  Game_Globals& g = G();
  // With map 1's file removed the transfer cannot set the map up, and the frame ends the game
  // instead.
  std::filesystem::remove(folder_ / "Data/MapData/Map001.mps");
  g.GameScreen.transferPending = true;
  g.GameScreen.transferMap = 1;
  g.GameScreen.transferX = 8;
  g.GameScreen.transferY = 8;
  Frame();
  EXPECT_EQ(g.GameScreen.runState, -1);
  EXPECT_EQ(g.GamePlayer.x, 4);  // not placed on a map that was never entered
}

}  // namespace
