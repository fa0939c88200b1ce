// The fill of a rectangle of tiles and the autotile connection codes around it.
#include "map/map_tile_fill.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "map/game_map.h"

namespace {

// The code's digits top-left, top-right, bottom-left, bottom-right.
std::array<int32_t, 4> Digits(int32_t code) {
  return {code / 1000 % 10, code / 100 % 10, code / 10 % 10, code % 10};
}

TEST(AutotileConnectionTest, MirroringTheNeighbourhoodSwapsTheMatchingQuarters) {
  for (uint32_t bits = 0; bits < 512; ++bits) {
    std::array<bool, 9> same{};
    for (size_t i = 0; i < 9; ++i) same[i] = (bits >> i & 1) != 0;
    std::array<bool, 9> leftRight{};
    std::array<bool, 9> topBottom{};
    for (size_t row = 0; row < 3; ++row) {
      for (size_t column = 0; column < 3; ++column) {
        leftRight[row * 3 + (2 - column)] = same[row * 3 + column];
        topBottom[(2 - row) * 3 + column] = same[row * 3 + column];
      }
    }
    const auto d = Digits(AutotileConnectionCode(same));
    const auto lr = Digits(AutotileConnectionCode(leftRight));
    const auto tb = Digits(AutotileConnectionCode(topBottom));
    SCOPED_TRACE(bits);
    EXPECT_EQ(lr, (std::array<int32_t, 4>{d[1], d[0], d[3], d[2]}));
    EXPECT_EQ(tb, (std::array<int32_t, 4>{d[2], d[3], d[0], d[1]}));
  }
  // The centre is never looked at; all round is 4444, nothing is 0.
  EXPECT_EQ(AutotileConnectionCode({true, true, true, true, false, true, true, true, true}), 4444);
  EXPECT_EQ(AutotileConnectionCode({false, false, false, false, true, false, false, false, false}),
            0);
  // Both sides without the diagonal: 3; one side alone: 1 (vertical) or 2 (horizontal).
  EXPECT_EQ(AutotileConnectionCode({false, true, false, true, true, false, false, false, false}),
            3120);
}

class MapTileFillTest : public ::testing::Test {
 protected:
  // A map of `width` x `height` tiles whose layer 0 holds `value` everywhere.
  void MakeMap(int32_t width, int32_t height, int32_t value) {
    map.mapData.mapInfo.width = width;
    map.mapData.mapInfo.height = height;
    map.mapData.AllocateLayers();
    std::fill(map.mapData.layers[0].begin(), map.mapData.layers[0].end(), value);
  }
  int32_t At(int32_t x, int32_t y) const { return map.mapData.Cell(0, x, y); }

  Game_Map map;
};

TEST_F(MapTileFillTest, ThreeByThreeBlockAndItsRingAreJoinedAgain) {
  MakeMap(5, 5, 304444);  // autotile 2 everywhere
  FillMapTiles(map, 0, {1, 1, 3, 3}, 204444);
  // Worked out by hand: the block is autotile 1, its ring autotile 2 joined to the outside.
  const int32_t expected[5][5] = {
      {304443, 304422, 304422, 304422, 304434}, {304141, 200214, 202244, 202041, 301414},
      {304141, 201414, 204444, 204141, 301414}, {304141, 201402, 204422, 204120, 301414},
      {304344, 302244, 302244, 302244, 303444},
  };
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(At(x, y), expected[y][x]) << x << "," << y;
  }
}

TEST_F(MapTileFillTest, FillIsCutAtTheEdgeAndTheOutsideCountsAsTheSame) {
  MakeMap(6, 4, 5);  // base chips
  FillMapTiles(map, 0, {4, 2, 100, 2000000000}, 204444);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      const bool filled = x >= 4 && y >= 2;
      EXPECT_EQ(At(x, y) / 100000, filled ? 2 : 0) << x << "," << y;
    }
  }
  // The corner block touches the right and bottom edges: joined toward them.
  EXPECT_EQ(At(4, 2), 200214);
  EXPECT_EQ(At(5, 2), 202244);
  EXPECT_EQ(At(4, 3), 201414);
  EXPECT_EQ(At(5, 3), 204444);
  // A base-chip fill and a corner off the map.
  FillMapTiles(map, 0, {0, 0, 1, 1}, 7);
  EXPECT_EQ(At(0, 0), 7);
  const std::vector<int32_t> before = map.mapData.layers[0];
  FillMapTiles(map, 0, {6, 0, 1, 1}, 9);
  FillMapTiles(map, 0, {-1, 0, 3, 3}, 9);
  FillMapTiles(map, 3, {0, 0, 1, 1}, 9);
  FillMapTiles(map, 0, {0, 0, 0, 1}, 9);
  EXPECT_EQ(map.mapData.layers[0], before);
}

}  // namespace
