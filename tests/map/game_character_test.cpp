#include <gtest/gtest.h>

#include <vector>

#include "map/game_character.h"
#include "map/game_map.h"
#include "map_fixture.h"

namespace {

class Character : public ::testing::Test {
 protected:
  Character() {
    map().mapId = 1;
    map().mapData = MapFixture::MakeMap(20, 15);
  }
  Game_Map& map() { return f_.map(); }
  Game_Globals& globals() { return f_.globals(); }
  // A character at rest on cell (x, y).
  Game_Character At(int32_t x, int32_t y) {
    Game_Character c;
    c.x = x, c.y = y;
    c.realX = 2 * globals().TileSize * x;
    c.realY = 2 * globals().TileSize * y;
    return c;
  }

 private:
  MapFixture f_;
};

}  // namespace

TEST_F(Character, ConstructedFromTheSettings) {
  Game_Character c;
  EXPECT_EQ(c.id, -2);
  EXPECT_EQ(c.pattern, 1);
  EXPECT_EQ(c.standPattern, 1);
  EXPECT_EQ(c.animBase, 1);
  EXPECT_EQ(c.stepSize, 1);
  EXPECT_EQ(c.diagonalGraphics, 1);
  EXPECT_EQ(c.moveRoute.options, (std::array<uint8_t, 6>{0, 3, 3, 3, 3, 2}));
  auto& bytes = globals().BasicData.settingBytes;
  bytes[1] = 4, bytes[7] = 5, bytes[8] = 1, bytes[9] = 1;
  Game_Character five;
  EXPECT_EQ(five.pattern, 2);
  EXPECT_EQ(five.standPattern, 2);
  EXPECT_EQ(five.animBase, 2);
  EXPECT_EQ(five.stepSize, 2);
  EXPECT_EQ(five.halfCellAllowance, 1);
  EXPECT_EQ(five.diagonalGraphics, 0);
}

TEST_F(Character, StraightStepsAtEveryTileSizeAndFrameRate) {
  // Default speed 3 moves 8 quarter pixels a frame; one cell is 2T quarter pixels.
  for (int32_t t : {16, 32, 40, 48}) {
    for (int32_t fm : {1, 2}) {
      SCOPED_TRACE("T " + std::to_string(t) + " FM " + std::to_string(fm));
      globals().TileSize = t;
      globals().FrameMultiplier = fm;
      Game_Character c = At(3, 3);
      c.x = 4;  // one step right
      std::vector<int32_t> xs;
      while (c.IsMoving() && xs.size() < 100) {
        c.UpdateMovement();
        xs.push_back(c.realX);
      }
      ASSERT_EQ(static_cast<int32_t>(xs.size()), 2 * t / (8 * fm));
      for (size_t i = 0; i < xs.size(); ++i) {
        EXPECT_EQ(xs[i], 2 * t * 3 + 8 * fm * static_cast<int32_t>(i + 1));
      }
      EXPECT_EQ(c.realX, 2 * t * 4);
    }
  }
}

TEST_F(Character, DiagonalShares) {
  globals().GameSystem.diagonalSpeedPercentX = 70;
  globals().GameSystem.diagonalSpeedPercentY = 80;
  Game_Character c = At(0, 0);
  c.x = 1, c.y = 1;  // 64 quarter pixels on each axis at T = 32
  c.UpdateMovement();
  EXPECT_EQ(c.realX, 5);  // 8 * 70 / 100
  EXPECT_EQ(c.realY, 6);  // 8 * 80 / 100
  int updates = 1;
  while (c.IsMoving() && updates < 100) {
    c.UpdateMovement();
    ++updates;
  }
  // Y arrives in the 11th update, after which X goes at the full speed.
  EXPECT_EQ(updates, 12);
  EXPECT_EQ(c.realX, 64);
  // Percentages from a damaged save cannot overflow the shares.
  globals().GameSystem.diagonalSpeedPercentX = 2000000000;
  globals().GameSystem.diagonalSpeedPercentY = -2000000000;
  Game_Character wild = At(0, 0);
  wild.x = 1, wild.y = 1;
  wild.UpdateMovement();
  EXPECT_EQ(wild.realX, 64);
  EXPECT_EQ(wild.realY, 1);
  globals().GameSystem.diagonalSpeedPercentX = globals().GameSystem.diagonalSpeedPercentY = 100;
  // The party's table is used for the player (words 1, 3, ...).
  globals().BasicData.settingWords[7] = 20;
  globals().BasicData.settingWords[8] = 30;
  Game_Character p = At(0, 0);
  p.isPlayer = 1;
  p.x = 1;
  p.UpdateMovement();
  EXPECT_EQ(p.realX, 20);
  Game_Character e = At(0, 0);
  e.x = 1;
  e.UpdateMovement();
  EXPECT_EQ(e.realX, 30);
  // A speed outside 0..6 reads the nearest entry instead of past the table.
  e = At(0, 0);
  e.x = 1;
  e.moveSpeed = 40;
  e.UpdateMovement();
  EXPECT_EQ(e.realX, 64);  // word 14 = 64: the whole cell at once
  EXPECT_EQ(e.moveSpeed, 40);
}

TEST_F(Character, JumpsLandWhenTheCountRunsOut) {
  struct Case {
    int32_t t, divisor;
  };
  for (const Case& k : {Case{16, 10}, Case{32, 5}, Case{40, 4}, Case{48, 3}}) {
    for (int32_t fm : {1, 2}) {
      SCOPED_TRACE("T " + std::to_string(k.t) + " FM " + std::to_string(fm));
      globals().TileSize = k.t;
      globals().FrameMultiplier = fm;
      Game_Character c = At(0, 0);
      const int32_t groundY = c.GetScreenY(false);
      c.x = 4;
      c.jumpPeak = 10;
      c.jumpCount = 20;
      int updates = 0;
      int32_t highest = groundY;
      while (c.jumpCount > 0 && updates < 100) {
        c.UpdateMovement();
        ++updates;
        highest = std::min(highest, c.GetScreenY(false));
        if (c.jumpCount == 10) {
          EXPECT_EQ(c.GetScreenY(false), groundY - 300 / k.divisor);
        }
      }
      EXPECT_EQ(updates, 20 / fm);
      EXPECT_EQ(c.realX, 2 * k.t * 4);
      EXPECT_EQ(highest, groundY - 300 / k.divisor);
      EXPECT_EQ(c.GetScreenY(false), groundY);
    }
  }
}

TEST_F(Character, WalkingPatterns) {
  const auto run = [&](int n) {
    Game_Character c;
    c.stepAnime = 1;
    c.animSpeed = 0;  // threshold 0: a step every update
    std::vector<int16_t> patterns;
    for (int i = 0; i < n; ++i) {
      c.UpdateMovement();
      patterns.push_back(c.pattern);
    }
    return patterns;
  };
  EXPECT_EQ(run(8), (std::vector<int16_t>{2, 1, 0, 1, 2, 1, 0, 1}));
  globals().BasicData.settingBytes[7] = 5;
  EXPECT_EQ(run(8), (std::vector<int16_t>{3, 4, 3, 2, 1, 0, 1, 2}));
  globals().BasicData.settingBytes[7] = 3;
  globals().BasicData.settingBytes[34] = 1;  // plain cycling
  EXPECT_EQ(run(6), (std::vector<int16_t>{2, 0, 1, 2, 0, 1}));

  const int32_t three[] = {0, 6, 10, 16, 24, 60, 84};
  const int32_t five[] = {0, 3, 5, 8, 12, 40, 63};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(Game_Character::AnimationThreshold(i, 3), three[i]);
    EXPECT_EQ(Game_Character::AnimationThreshold(i, 5), five[i]);
  }
  EXPECT_EQ(Game_Character::AnimationThreshold(-3, 3), 0);
  EXPECT_EQ(Game_Character::AnimationThreshold(99, 3), 84);
}

TEST_F(Character, ReturnsToTheStandingPattern) {
  for (int32_t fm : {1, 2}) {
    globals().FrameMultiplier = fm;
    Game_Character c;
    c.pattern = 0;  // animSpeed 2: threshold 10 frames
    int updates = 0;
    while (c.pattern == 0 && updates < 100) {
      c.UpdateMovement();
      ++updates;
    }
    EXPECT_EQ(updates, fm == 1 ? 11 : 6);
    EXPECT_EQ(c.pattern, 1);
  }
}

TEST_F(Character, ShakeSwingsLastTwoPeriods) {
  Game_Character c;
  c.shakePowerX = 8;
  c.shakeCount = 3;
  c.shakePeriod = 4;
  std::vector<int32_t> offsets;
  for (int i = 0; i < 19; ++i) {
    c.UpdateMovement();
    offsets.push_back(c.shakeOffsetX);
  }
  EXPECT_EQ(offsets,
            (std::vector<int32_t>{0, 0, -2, -4, -6, -8, -6, -4, -2, 0, 2, 4, 6, 8, 6, 4, 2, 0, 0}));
  EXPECT_EQ(c.shakeCount, 0);

  c.shakeCount = 100000;
  for (int i = 0; i < 1000; ++i) c.UpdateMovement();
  EXPECT_GE(c.shakeCount, 100000);
}

TEST_F(Character, TimersCountDown) {
  Game_Character c;
  c.flashRemaining = 2, c.fadeRemaining = 1, c.routeWait = 3;
  c.blinkPeriod = 3, c.blinkMode = 0;
  globals().FrameMultiplier = 2;
  c.UpdateMovement();
  c.UpdateMovement();
  c.UpdateMovement();
  EXPECT_EQ(c.flashRemaining, 0);  // single frames
  EXPECT_EQ(c.fadeRemaining, 0);
  EXPECT_EQ(c.routeWait, -1);  // frame-multiplier units
  EXPECT_EQ(c.blinkCounter, 3);
  EXPECT_EQ(c.stopCount, 6);
}

TEST_F(Character, ScreenPositions) {
  Game_Character c = At(2, 3);
  EXPECT_EQ(c.GetScreenX(true), 32 + 16);
  EXPECT_EQ(c.GetScreenY(true), 48 + 32);
  c.lift = 5;
  c.shakeOffsetY = 2;      // the character's own shake counts here,
  map().shakeOffsetY = 7;  // the map's is the sprite's to add
  EXPECT_EQ(c.GetScreenY(true), 48 + 32 - 5 + 2);
  EXPECT_EQ(c.GetSortY(), 48 + 32 + 2);
  c.shakeOffsetY = 0;
  map().shakeOffsetY = 0;
  c.lift = 0;
  // ceil(v / 4) for a negative distance: -3 / 4 rounds toward zero.
  c.realX = 1;
  map().scrollX = 4;
  EXPECT_EQ(c.GetScreenX(false), 0 + 16);
  map().scrollX = 0;

  // On a vertically looping map a screen y of 0 becomes the map's pixel height.
  map().loopVertical = 1;
  Game_Character top = At(0, 0);
  map().scrollY = 4 * 32;
  EXPECT_EQ(top.GetScreenY(true), 15 * 32);
  EXPECT_EQ(top.GetScreenY(false), 15 * 32);
  // While the tile drawing asks for it, the wrap floor is the visible area's first row.
  globals().GameSystem.tileAreaRowHint = 1;
  globals().GameScreen.tileAreaStartY = -3;
  map().scrollY = 0;
  Game_Character low = At(0, 26);        // feet at 26 * 16 + 32 = 448
  map().scrollY = 4 * 480;               // one map height down: 448 - 480 = -32
  EXPECT_EQ(low.GetScreenY(true), -32);  // above the floor (-3 + 1) x 4T = -256: kept
  EXPECT_EQ(low.GetSortY(), -32);
  globals().GameSystem.tileAreaRowHint = 0;
  EXPECT_EQ(low.GetScreenY(true), 448);
  // Far above the view the wrap is one step, not a loop per map height.
  map().scrollY = 0;
  Game_Character away = At(0, -kMaxCharacterCell);
  int64_t expected = -int64_t{kMaxCharacterCell} * 64 / 4 + 32;
  while (expected < 0) expected += 480;
  EXPECT_EQ(away.GetScreenY(true), expected == 0 ? 480 : expected);
  // Horizontally looping: positions right of the view wrap back to the left.
  map().loopHorizontal = 1;
  Game_Character far = At(38, 0);  // x pixel 608 + 16 on a 640-pixel map and view
  map().scrollX = -4 * 64;
  EXPECT_EQ(far.GetScreenX(true), 624 + 64 - 640);
}

TEST_F(Character, GraphicsAndOverlays) {
  Game_Character c;
  struct Case {
    const char* name;
    int16_t layout;
  };
  for (const Case& k : {Case{"hero.png", 0}, Case{"heroT.png", 1}, Case{"heroTX.PNG", 2},
                        Case{"hero$.png", -1}, Case{"T.pngTX.png$.PNG", -1}}) {
    c.SetGraphic(k.name);
    EXPECT_EQ(c.sheetLayout, k.layout) << k.name;
    EXPECT_EQ(c.graphicName, k.name);
  }
  c.SetOverlayGraphic("ov.png", 3);
  EXPECT_EQ(c.overlayGraphics, (std::vector<std::string>{"", "", "ov.png"}));
  EXPECT_EQ(c.overlaysChanged, 1);
  c.SetOverlayGraphic("", 3);
  EXPECT_TRUE(c.overlayGraphics.empty());
  c.SetOverlayGraphic("x", 9);
  EXPECT_EQ(c.overlayGraphics.size(), 5u);
}

TEST_F(Character, CopiesDoNotTakeTheSprite) {
  Game_Character c;
  auto* sprite = reinterpret_cast<Game_CharacterSprite*>(&c);
  c.sprite = sprite;
  Game_Character copy = c;
  EXPECT_EQ(copy.sprite.get(), nullptr);
  Game_Character assigned;
  assigned = c;
  EXPECT_EQ(assigned.sprite.get(), nullptr);
  EXPECT_EQ(c.sprite.get(), sprite);
  Game_Character moved = std::move(c);
  EXPECT_EQ(moved.sprite.get(), sprite);
}
