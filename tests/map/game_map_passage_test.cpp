#include <gtest/gtest.h>

#include "map/game_map.h"
#include "map_fixture.h"

namespace {

// A 4 x 4 tile map (cells 0..7) whose tiles are plain chips: chip c on layer 0 has tile
// id c + 32, so flag word c + 32 belongs to it. Chip 0 (id 32) is open ground.
class Passage : public ::testing::Test {
 protected:
  Passage() {
    map().mapId = 1;
    map().mapData = MapFixture::MakeMap(4, 4, 0);
    map().tileFlags.assign(64, 0);
    map().tileTags.assign(64, 0);
  }
  Game_Map& map() { return f_.map(); }
  Game_Globals& globals() { return f_.globals(); }
  // Puts chip `chip` with `flags` at tile (tx, ty) of `layer`.
  void Put(int32_t tx, int32_t ty, int32_t chip, int32_t flags, int layer = 0) {
    map().mapData.Cell(layer, tx, ty) = chip;
    map().tileFlags[chip + 32] = flags;
  }
  bool Pass(int32_t x, int32_t y, int32_t d, int32_t step, bool allowance = false) {
    return map().IsPassable(x, y, d, step, allowance);
  }

 private:
  MapFixture f_;
};

}  // namespace

TEST_F(Passage, MapEdges) {
  EXPECT_TRUE(Pass(6, 0, 0, 1));   // 2W - 2
  EXPECT_FALSE(Pass(7, 0, 0, 1));  // 2W - 1
  EXPECT_FALSE(Pass(-1, 0, 0, 1));
  EXPECT_TRUE(Pass(0, 6, 0, 1));
  EXPECT_FALSE(Pass(0, 7, 0, 1));
  EXPECT_FALSE(Pass(0, -1, 0, 1, false));
  EXPECT_TRUE(Pass(0, -1, 0, 1, true));
  EXPECT_FALSE(Pass(0, -2, 0, 1, true));
  map().loopHorizontal = 1;
  EXPECT_TRUE(Pass(7, 0, 0, 1));
  EXPECT_TRUE(Pass(-5, 0, 0, 1));
  EXPECT_FALSE(Pass(0, 7, 0, 1));
}

TEST_F(Passage, SideBitsByTheFootprintsParity) {
  Put(2, 1, 1, 0x4);  // right side blocked; cells x 4..5, y 2..3
  struct Case {
    int32_t x, d, step;
    bool passes;
  };
  for (const Case& k : {Case{4, 6, 1, false},  // both columns in the tile
                        Case{5, 6, 1, false},  // column 0 in its right half
                        Case{3, 6, 1, true},   // column 1 in its left half
                        Case{3, 6, 2, false},  // a whole tile crosses it whatever the column
                        Case{4, 6, 2, false}, Case{5, 6, 2, false}, Case{4, 4, 1, true},
                        Case{4, 2, 1, true}, Case{4, 0, 1, true}}) {
    EXPECT_EQ(Pass(k.x, 2, k.d, k.step), k.passes) << k.x << " d" << k.d << " s" << k.step;
  }
  Put(1, 1, 2, 0x2);               // left side blocked; cells x 2..3
  EXPECT_FALSE(Pass(1, 2, 4, 1));  // column 1 in that tile's left half, odd x
  EXPECT_FALSE(Pass(2, 2, 4, 1));
  EXPECT_TRUE(Pass(3, 2, 4, 1));  // column 0 in the right half: the left side is not crossed
}

TEST_F(Passage, TopSideBlocksOnlyFromTheUpperHalf) {
  for (int ty = 0; ty < 4; ++ty) Put(1, ty, 3, 0x8);  // top side blocked along column 1
  EXPECT_FALSE(Pass(2, 3, 8, 1));                     // lower row 4: the tile's upper half
  EXPECT_TRUE(Pass(2, 2, 8, 1));                      // lower row 3: moves within the tile
  EXPECT_FALSE(Pass(2, 2, 8, 2));
  for (int ty = 0; ty < 4; ++ty) Put(1, ty, 4, 0x1);  // bottom side blocked
  EXPECT_FALSE(Pass(2, 2, 2, 1));                     // lower row 3: the tile's lower half
  EXPECT_TRUE(Pass(2, 3, 2, 1));
}

TEST_F(Passage, HalfCellQuarters) {
  Put(1, 1, 5, 0x20 | 0x8);        // upper-left quarter: cell (2, 2)
  EXPECT_FALSE(Pass(2, 1, 6, 1));  // column 0 stands on it
  EXPECT_FALSE(Pass(1, 1, 4, 1));  // column 1 stands on it, whatever the direction
  EXPECT_TRUE(Pass(3, 1, 6, 1));   // upper-right quarter is free
  EXPECT_TRUE(Pass(2, 2, 8, 1));   // the lower quarters are free
  EXPECT_FALSE(Pass(2, 2, 8, 2));  // no whole-tile step onto or off the tile
  Put(1, 1, 5, 0x20);              // no quarter blocked: whole steps pass
  EXPECT_TRUE(Pass(2, 2, 8, 2));
}

TEST_F(Passage, LayerBelowDecidesAsWell) {
  Put(1, 1, 6, 0xF);               // water on layer 0
  Put(1, 1, 7, 0x200, 1);          // a bridge over it on layer 1
  EXPECT_FALSE(Pass(2, 2, 2, 1));  // the water's flags apply too
  Put(1, 1, 7, 0, 1);              // without 0x200 only the bridge counts
  EXPECT_TRUE(Pass(2, 2, 2, 1));
  Put(1, 1, 6, 0);  // grass below, the bridge's own side blocks
  Put(1, 1, 7, 0x200 | 0x4, 1);
  EXPECT_FALSE(Pass(2, 2, 6, 2));
  EXPECT_TRUE(Pass(2, 2, 2, 2));
  // Empty upper layers show the layer-0 tile.
  Put(2, 2, 8, 0xF);
  EXPECT_FALSE(Pass(4, 4, 0, 1));
}

TEST_F(Passage, TileIdsBeyondTheTablesAreBlocked) {
  map().mapData.Cell(0, 1, 1) = 500;  // id 532: no flag or tag entry
  map().mapData.Cell(0, 2, 1) = -40;  // id -8
  EXPECT_FALSE(Pass(2, 1, 0, 1));
  EXPECT_FALSE(Pass(4, 1, 0, 1));
  EXPECT_FALSE(map().IsCellPassable(2, 2));
  EXPECT_FALSE(map().IsCellPassable(4, 3));
  EXPECT_EQ(map().GetTerrainTag(2, 1), 0);
  EXPECT_FALSE(map().IsCounterAt(2, 2));
  EXPECT_TRUE(Pass(2, 4, 0, 1));
}

TEST_F(Passage, CellPassable) {
  Put(1, 1, 9, 0xF);       // a wall on layer 0
  Put(1, 1, 10, 0x10, 1);  // drawn over characters: look through it
  EXPECT_FALSE(map().IsCellPassable(2, 2));
  Put(1, 1, 9, 0);
  EXPECT_TRUE(map().IsCellPassable(2, 2));
  Put(2, 2, 11, 0x20 | 0x1);  // lower-right quarter: cell (5, 5)
  EXPECT_FALSE(map().IsCellPassable(5, 5));
  EXPECT_TRUE(map().IsCellPassable(4, 5));
  EXPECT_FALSE(map().IsCellPassable(8, 0));
  EXPECT_FALSE(map().IsCellPassable(0, -1));
  map().loopVertical = 1;
  EXPECT_TRUE(map().IsCellPassable(0, -1));
}

TEST_F(Passage, CountersWithHalfAndWholeSteps) {
  Put(2, 1, 12, 0x80, 1);  // cells x 4..5, y 2..3, on layer 1
  struct Case {
    int32_t x, y;
    bool found;
  };
  for (const Case& k : {Case{3, 2, true}, Case{6, 2, true}, Case{4, 1, true}, Case{5, 3, true},
                        Case{7, 2, false}, Case{4, 4, false}, Case{2, 2, false}}) {
    EXPECT_EQ(map().IsCounterAt(k.x, k.y), k.found) << k.x << "," << k.y;
  }
  globals().BasicData.settingBytes[8] = 1;  // whole-tile steps: only the cell itself
  EXPECT_FALSE(map().IsCounterAt(3, 2));
  EXPECT_TRUE(map().IsCounterAt(4, 2));
  map().mapId = -1;
  EXPECT_FALSE(map().IsCounterAt(4, 2));
}

TEST_F(Passage, TerrainTags) {
  Put(1, 1, 13, 0, 2);  // layer 2 under column 0 (cells x 2..3, row 2..3)
  Put(2, 1, 14, 0, 2);  // layer 2 under column 1 (cells x 4..5)
  map().tileTags[13 + 32] = 3;
  map().tileTags[14 + 32] = 5;
  EXPECT_EQ(map().GetTerrainTag(3, 2), 5);
  EXPECT_EQ(map().GetTerrainTag(2, 2), 3);  // both columns in tile 1
  map().tileTags[13 + 32] = 0;
  map().tileTags[14 + 32] = 0;
  map().tileTags[15 + 32] = 7;
  Put(1, 1, 15, 0, 0);
  EXPECT_EQ(map().GetTerrainTag(3, 2), 7);  // falls through to layer 0
  map().mapId = -1;
  EXPECT_EQ(map().GetTerrainTag(3, 2), 0);
}
