/*
 * Checks how Game_Map::Setup enters a map by row index: a MapFixture writes map files and map
 * rows, the test seeds the map with stale values, and after Setup it compares the loaded layers,
 * the tables copied from the chosen tileset, the loop flags and panorama taken from the row, and
 * the events placed in cells. A failing setup sets the screen's runState to -1, and Reset,
 * ReloadTiles and GetTileId are checked against the same loaded state.
 */
#include <gtest/gtest.h>

#include "map/game_map.h"
#include "map_fixture.h"

namespace {

// Builds a tileset whose base image, first and last auto-tile images, one flag word and one tag
// byte all differ from a default tileset, so a test can tell which tileset Setup copied.
Game_TileSet TwoImageTileSet(const std::string& base) {
  Game_TileSet set;
  set.imageNames[0] = base;
  set.imageNames[1] = base + "_auto1";
  set.imageNames[31] = base + "_auto31";
  set.flagWords = std::vector<int32_t>(64, 0);
  set.flagWords[40] = 0xF;
  set.tagBytes = std::vector<uint8_t>(64, 0);
  set.tagBytes[41] = 9;
  return set;
}

}  // namespace

TEST(GameMapSetup, EnteringAWriterMadeMapSetsEveryTable) {
  MapFixture f;
  // Four by three tiles with fill value 7 and tileset 1; the value 300012 written below makes the
  // layer comparison depend on a copied cell, not only on the fill.
  Game_MapData data = MapFixture::MakeMap(4, 3, 7, 1);
  data.layers[1][5] = 300012;
  Game_MapEventData a;
  a.id = 2, a.name = "door", a.x = 1, a.y = 2;
  Game_MapEventData b;
  b.id = 5, b.name = "door", b.x = 3, b.y = 0;
  Game_MapEventData c;
  c.id = 7, c.name = "chest";
  data.events = {a, b, c};
  f.WriteMap("one.mps", data);
  // The fields after the file are the music, background sound, loop item and panorama item; row 0
  // stays unused so that id 1 has to select the second row.
  f.SetMapRows({{"unused.mps"}, {"one.mps", -2, -2, 3, 4}});
  Game_Map& map = f.map();
  map.tileSets = {Game_TileSet(), TwoImageTileSet("base.png")};
  // Stale values from an earlier map, which Setup must replace with the values checked below.
  map.scrollX = 123;
  map.refreshRequested = 1;
  map.scrollStepX = 99;

  ASSERT_TRUE(map.Setup(1));
  EXPECT_EQ(map.mapId, 1);
  EXPECT_EQ(map.GetWidth(), 4);
  EXPECT_EQ(map.GetHeight(), 3);
  EXPECT_EQ(map.mapData.layers, data.layers);
  EXPECT_EQ(map.tileSet, map.tileSets[1]);
  EXPECT_EQ(map.baseTileImage, "base.png");
  // Auto-tile images 1 to 31 of the tileset land at indexes 0 to 30.
  ASSERT_EQ(map.autoTileImages.size(), 31u);
  EXPECT_EQ(map.autoTileImages[0], "base.png_auto1");
  EXPECT_EQ(map.autoTileImages[30], "base.png_auto31");
  EXPECT_EQ(map.tileFlags, map.tileSets[1].flagWords);
  EXPECT_EQ(map.tileFlagsOriginal, map.tileFlags);
  EXPECT_EQ(map.tileTags, map.tileSets[1].tagBytes);
  EXPECT_EQ(map.scrollX, 0);
  EXPECT_EQ(map.refreshRequested, 0);
  EXPECT_EQ(map.scrollStepX, 4);
  EXPECT_EQ(map.scrollStepY, 4);
  EXPECT_EQ(map.scrollRemainX, 0);
  EXPECT_EQ(map.loopHorizontal, 1);
  EXPECT_EQ(map.loopVertical, 1);
  // The row's panorama item 4 becomes the system's panorama number.
  EXPECT_EQ(f.globals().GameSystem.panoramaNumber, 4);
  ASSERT_EQ(map.events.size(), 3u);
  EXPECT_EQ(map.events[0].id, 2);
  EXPECT_EQ(map.events[0].x, 2);  // tiles to cells
  // realY uses four units per pixel: tile row 2 × 32 pixels × 4 = 256.
  EXPECT_EQ(map.events[0].realY, 4 * 2 * 32);
  EXPECT_EQ(map.events[0].mapId, 1);
  // Two definitions share a name: the later id wins.
  EXPECT_EQ(map.eventIdsByName.at("door"), 5);
  EXPECT_EQ(map.eventIdsByName.at("chest"), 7);
}

TEST(GameMapSetup, LoopItemSetsBothFlagsAndTheNextMapClearsThem) {
  MapFixture f;
  f.WriteMap("a.mps", MapFixture::MakeMap(2, 2));
  f.SetMapRows({{"a.mps", -2, -2, 0},
                {"a.mps", -2, -2, 1},
                {"a.mps", -2, -2, 2},
                {"a.mps", -2, -2, 3},
                {"a.mps", -2, -2, 4}});
  const std::pair<uint8_t, uint8_t> expected[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 0}};
  // Loop item 1 sets only horizontal, 2 only vertical, 3 both and 4 neither; id 3 runs first, so
  // Setup(0) shows that a map without looping clears both flags left by the previous one.
  for (int32_t id : {3, 0, 1, 2, 3, 4}) {
    ASSERT_TRUE(f.map().Setup(id));
    EXPECT_EQ(f.map().loopHorizontal, expected[id].first) << id;
    EXPECT_EQ(f.map().loopVertical, expected[id].second) << id;
  }
}

TEST(GameMapSetup, PanoramaFromTheMapRow) {
  struct Case {
    int32_t item;
    std::string text;
    int itemCount;
    int32_t number;
    bool reload;
    std::string name;
    int32_t speedX, speedY, parallax;
  };
  // Item -3 reads the panorama from the text: file name, horizontal speed, vertical speed and
  // parallax, one per line, with CR LF accepted, an overflowing number held at 2147483647 and
  // missing numbers read as 0, and it needs 8 items; empty text gives number -1 without a reload.
  // An item of 0 or more is the number itself, -1 clears it, -2 changes nothing, and a row of
  // fewer than 5 items has no panorama item at all.
  const Case cases[] = {
      {-3, "", 8, -1, false, "", 0, 0, 0},
      {-3, "a.png\r\n4\r\n-2\r\n3", 8, 77, true, "a.png", 4, -2, 3},
      {-3, "b.png\n99999999999", 8, 77, true, "b.png", 2147483647, 0, 0},
      {-3, "a.png\n4", 7, 77, false, "old", 1, 1, 1},  // too few items: unchanged
      {6, "", 8, 6, false, "old", 1, 1, 1},
      {-1, "", 5, -1, false, "old", 1, 1, 1},
      {6, "", 4, 77, false, "old", 1, 1, 1},  // no panorama item at all
      {-2, "", 8, 77, false, "old", 1, 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text + " item " + std::to_string(k.item));
    MapFixture f;
    f.WriteMap("a.mps", MapFixture::MakeMap(2, 2));
    MapRow row{"a.mps"};
    row.panorama = k.item;
    row.panoramaText = k.text;
    // The second argument is the number of items the row reports having.
    f.SetMapRows({row}, k.itemCount);
    Game_System& system = f.globals().GameSystem;
    // Starting values that the unchanged cases must still show afterwards.
    system.panoramaNumber = 77;
    system.panoramaFileName = "old";
    system.panoramaSpeedX = system.panoramaSpeedY = system.panoramaParallax = 1;
    ASSERT_TRUE(f.map().Setup(0));
    EXPECT_EQ(system.panoramaNumber, k.number);
    EXPECT_EQ(f.globals().GameScreen.reloadPanorama, k.reload);
    if (k.item == -3 && k.itemCount >= 8) {
      EXPECT_EQ(system.panoramaFileName, k.name);
      EXPECT_EQ(system.panoramaSpeedX, k.speedX);
      EXPECT_EQ(system.panoramaSpeedY, k.speedY);
      EXPECT_EQ(system.panoramaParallax, k.parallax);
    } else {
      EXPECT_EQ(system.panoramaFileName, "old");
    }
  }
}

TEST(GameMapSetup, FailuresStopTheGameOrFallBack) {
  MapFixture f;
  f.SetMapRows({{"missing.mps"}, {"bad_tileset.mps"}, {"empty.mps"}});
  f.globals().GameScreen.runState = 1;
  // Row 0 names a file that is never written: Setup returns false and sets runState to -1.
  EXPECT_FALSE(f.map().Setup(0));
  EXPECT_EQ(f.globals().GameScreen.runState, -1);
  // A map without cells is damaged: refused before anything divides by its size.
  Game_MapData empty = MapFixture::MakeMap(3, 3);
  empty.mapInfo.width = 0;
  f.WriteMap("empty.mps", empty);
  f.globals().GameScreen.runState = 1;
  EXPECT_FALSE(f.map().Setup(2));
  EXPECT_EQ(f.globals().GameScreen.runState, -1);
  // The refused map's zero width is not taken over.
  EXPECT_GE(f.map().GetWidth(), 1);

  // A tileset number outside the list uses the first tileset instead of reading past it.
  f.globals().GameScreen.runState = 0;
  f.WriteMap("bad_tileset.mps", MapFixture::MakeMap(2, 2, 0, 9));
  f.map().tileSets = {TwoImageTileSet("first.png"), TwoImageTileSet("second.png")};
  ASSERT_TRUE(f.map().Setup(1));
  EXPECT_EQ(f.map().baseTileImage, "first.png");
  EXPECT_EQ(f.map().tileFlags, f.map().tileSets[0].flagWords);
}

TEST(GameMapSetup, ResetClearsTheRunningStateButKeepsTheMap) {
  MapFixture f;
  f.WriteMap("a.mps", MapFixture::MakeMap(3, 3));
  Game_MapData withEvent = MapFixture::MakeMap(3, 3);
  withEvent.events.resize(1);
  withEvent.events[0].id = 1;
  f.WriteMap("b.mps", withEvent);
  f.SetMapRows({{"a.mps", -2, -2, 1}, {"b.mps"}});
  Game_Map& map = f.map();
  // Row 1 holds the map with one event, so Reset has an event list to clear.
  ASSERT_TRUE(map.Setup(1));
  map.shakeAmplitudeX = 3, map.zoomPercent = 50, map.frameCount = 9, map.extraValues = {1};
  // Reset returns mapId to -1 and the running effects to their defaults (no shake, zoom 100, frame
  // counter 0), while the loaded size and the scroll step stay.
  map.Reset();
  EXPECT_EQ(map.mapId, -1);
  EXPECT_TRUE(map.events.empty());
  EXPECT_TRUE(map.extraValues.empty());
  EXPECT_EQ(map.shakeAmplitudeX, 0);
  EXPECT_EQ(map.zoomPercent, 100);
  EXPECT_EQ(map.frameCount, 0);
  EXPECT_EQ(map.GetWidth(), 3);
  EXPECT_EQ(map.scrollStepX, 4);
}

TEST(GameMapSetup, ReloadTilesTakesTheLayersWithTheirSize) {
  MapFixture f;
  f.WriteMap("a.mps", MapFixture::MakeMap(3, 3, 5));
  f.SetMapRows({{"a.mps"}});
  Game_Map& map = f.map();
  ASSERT_TRUE(map.Setup(0));
  // The editor resized the map since: the layers and the size come from the file together.
  f.WriteMap("a.mps", MapFixture::MakeMap(6, 2, 8));
  // Changed only in memory: ReloadTiles replaces the layers and the size but keeps the rest of
  // mapInfo.
  map.mapData.mapInfo.name = "kept";
  ASSERT_TRUE(map.ReloadTiles(0));
  EXPECT_EQ(map.GetWidth(), 6);
  EXPECT_EQ(map.GetHeight(), 2);
  EXPECT_EQ(map.mapData.mapInfo.name, "kept");
  // Cell (11, 3) is tile (5, 1), the last tile of the new 6 × 2 layout, filled with 8; a value
  // below 100000 reads as value + 32.
  EXPECT_EQ(map.GetTileId(11, 3, 0), 8 + 32);

  // With the row now naming a file that does not exist, ReloadTiles fails the way Setup does.
  f.SetMapRows({{"gone.mps"}});
  f.globals().GameScreen.runState = 1;
  EXPECT_FALSE(map.ReloadTiles(0));
  EXPECT_EQ(f.globals().GameScreen.runState, -1);
}

TEST(GameMapTiles, TileIdsAndWrapping) {
  MapFixture f;
  Game_Map& map = f.map();
  map.mapData = MapFixture::MakeMap(10, 4);
  auto& layer = map.mapData.layers[1];
  // Layers are column-major: tile (tx, ty) sits at tx × height + ty, with height 4 here.
  const auto at = [&](int tx, int ty) -> int32_t& { return layer[tx * 4 + ty]; };
  at(0, 0) = 100000;
  at(1, 0) = 3100000;
  at(2, 0) = 0;
  at(3, 0) = 57;
  at(4, 0) = 3212345;
  at(9, 0) = 42;
  at(0, 3) = 11;
  struct Case {
    int32_t x, y;
    int32_t id;
  };
  // Coordinates are cells, two per tile, wrapping modulo the map's 20 × 8 cells, so -1 and 19 both
  // read tile 9, and 20 and -40 read tile 0. A value below 100000 reads as value + 32 (57 as 89,
  // 42 as 74, 0 as 32), and larger values by their hundred-thousands less one (3100000 as 30,
  // 100000 as 0).
  for (const Case& k : {Case{0, 0, 0}, Case{2, 1, 30}, Case{4, 0, 32}, Case{7, 1, 89},
                        Case{9, 0, 31}, Case{-1, 0, 74}, Case{19, 0, 74}, Case{20, 0, 0},
                        Case{-40, 1, 0}, Case{0, -1, 43}, Case{1, 7, 43}, Case{0, 8, 0}}) {
    EXPECT_EQ(map.GetTileId(k.x, k.y, 1), k.id) << k.x << "," << k.y;
  }
  // Without any cells nothing is read (and nothing divides by zero).
  map.mapData.mapInfo.width = 0;
  EXPECT_EQ(map.GetTileId(3, 3, 1), 0);
}
