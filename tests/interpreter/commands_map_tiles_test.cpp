// The map tile commands: one entry of the tile flags (240), the tileset (241) and a filled
// rectangle of tiles (242), run in a game made by our writers.
#include <cstdint>

#include "data/game_basic_data.h"
#include "world_fixture.h"

namespace commands_map_tiles_test {

namespace {

constexpr int32_t V(int32_t n) {
  return 2000000 + n;
}

Game_TileSet TileSet(const char* name, int32_t flagCount, int32_t marker) {
  Game_TileSet set;
  set.name = name;
  set.flagWords.assign(static_cast<size_t>(flagCount), 0);
  set.flagWords[5] = marker;
  set.tagBytes.assign(static_cast<size_t>(flagCount), 0);
  set.tagBytes[5] = static_cast<uint8_t>(marker);
  return set;
}

class MapTilesTest : public WorldTest {
 protected:
  MapTilesTest() { game.tileSets = {TileSet("First", 64, 1), TileSet("Second", 80, 2)}; }
  Game_Map& Map() { return G().GameMap; }
  int32_t Tile(int32_t layer, int32_t x, int32_t y) { return Map().mapData.Cell(layer, x, y); }
};

TEST_F(MapTilesTest, SetTileFlagsWritesTheConvertedChipsEntryAndRestores) {
  Start();
  struct Case {
    int32_t chip;  // as stored
    int32_t index;
  } const cases[] = {{3, 3}, {8, 32}, {-11, 8}, {-34, 31}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip);
    Run({WorldCmd(240, {c.chip, 0x10F})});
    EXPECT_EQ(Map().tileFlags[static_cast<size_t>(c.index)], 0x10F);
  }
  // The image-tile layout keeps one more entry in front.
  G().GameSystem.tileMode = 1;
  Run({WorldCmd(240, {9, 0x40})});
  EXPECT_EQ(Map().tileFlags[34], 0x40);
  G().GameSystem.tileMode = 0;
  // Past the table: nothing; the reload is asked for all the same.
  const std::vector<int32_t> before = Map().tileFlags;
  Begin({WorldCmd(240, {60, 0x40})});
  Pass();
  EXPECT_EQ(Map().tileFlags, before);
  EXPECT_TRUE(G().GameScreen.tilesChanged);
  Run({WorldCmd(240, {-1000000, 0})});
  EXPECT_EQ(Map().tileFlags, Map().tileFlagsOriginal);
  EXPECT_EQ(Map().tileFlags[5], 1);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(MapTilesTest, RefusedChipIsReportedOnceAndChangesNothing) {
  Start();
  const std::vector<int32_t> flags = Map().tileFlags;
  const std::vector<int32_t> layer = Map().mapData.layers[0];
  Begin({WorldCmd(240, {-5, 0x10F}), WorldCmd(242, {1, 0, 0, 2, 2, -5})});
  Pass();
  EXPECT_FALSE(G().GameScreen.tilesChanged);
  Pass(2);
  EXPECT_EQ(Main().commands(), nullptr);
  EXPECT_EQ(Map().tileFlags, flags);
  EXPECT_EQ(Map().mapData.layers[0], layer);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].line2.find("[-5]"), std::string::npos) << boxes[0].line2;
}

class ChipVariableTest : public MapTilesTest, public ::testing::WithParamInterface<int> {
 protected:
  ChipVariableTest() { game.gameDat.words[Game_BasicData::kWordVersion] = GetParam(); }
};

TEST_P(ChipVariableTest, AVariableChipCountsSixteenAutotilesInOlderData) {
  Start();
  const int32_t shift = GetParam() < 230 ? 16 : 0;
  SetVar(1, 20);
  Run({WorldCmd(240, {V(1), 0x33})});
  EXPECT_EQ(Map().tileFlags[static_cast<size_t>(20 + shift)], 0x33);
  // Below 16 no shift: chip 2 is autotile 2.
  SetVar(1, 2);
  Run({WorldCmd(242, {1, 1, 1, 1, 1, V(1)})});
  EXPECT_EQ(Tile(0, 1, 1) / 100000, 3);
  SetVar(1, 40);
  Run({WorldCmd(242, {1, 2, 2, 1, 1, V(1)})});
  EXPECT_EQ(Tile(0, 2, 2), 40 + shift - 32);
}

INSTANTIATE_TEST_SUITE_P(Versions, ChipVariableTest, ::testing::Values(229, 230));

TEST_F(MapTilesTest, ChangeTilesetTakesEveryTableOfTheNewSet) {
  Start();
  Run({WorldCmd(240, {5, 0x77})});
  SetVar(1, 1);
  Begin({WorldCmd(241, {V(1)})});
  Pass();
  EXPECT_TRUE(G().GameScreen.tilesChanged);
  Pass(2);
  EXPECT_EQ(Map().tileSet.name, "Second");
  EXPECT_EQ(Map().tileFlags.size(), 80u);
  EXPECT_EQ(Map().tileFlags[5], 2);
  EXPECT_EQ(Map().tileFlagsOriginal[5], 2);
  EXPECT_EQ(Map().tileTags[5], 2);
  // Out of range: nothing changes.
  for (int32_t number : {2, -1}) {
    Run({WorldCmd(241, {number})});
    EXPECT_EQ(Map().tileSet.name, "Second");
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(MapTilesTest, SetMapTilesFillsTheLayerAndJoinsTheAutotiles) {
  Start();
  SetVar(1, 2);
  // Layer 2 (read from a variable), a 3 x 3 block of autotile 1 at tile 4, 5.
  Run({WorldCmd(242, {V(1), 4, 5, 3, 3, 1})});
  EXPECT_EQ(Tile(1, 5, 6), 204444);
  EXPECT_EQ(Tile(1, 4, 5), 200214);
  EXPECT_EQ(Tile(1, 6, 7), 204120);
  EXPECT_EQ(Tile(1, 3, 5), 100000);  // the empty autotile around is left as it is
  EXPECT_EQ(Tile(0, 5, 6), 100000);
  // Past the right edge (20 tiles wide) the fill is cut; a base chip has no code.
  Run({WorldCmd(242, {1, 18, 0, 1000, 2, 16})});
  EXPECT_EQ(Tile(0, 18, 1), 8);
  EXPECT_EQ(Tile(0, 19, 1), 8);
  EXPECT_EQ(Tile(0, 19, 2), 100000);
  // A layer, corner or chip outside their ranges: nothing.
  const auto layers = Map().mapData.layers;
  Run({WorldCmd(242, {4, 0, 0, 1, 1, 1}), WorldCmd(242, {1, 20, 0, 1, 1, 1}),
       WorldCmd(242, {1, 0, 0, 1, 1, 100})});
  EXPECT_EQ(Map().mapData.layers, layers);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace

}  // namespace commands_map_tiles_test
