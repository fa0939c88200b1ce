#include <algorithm>
#include <array>

#include "map/character_sprite.h"
#include "map/game_character.h"
#include "platform/mask.h"
#include "shell/game_scene.h"
#include "support/map_draw_fixture.h"

namespace {

class SceneTest : public MapDrawTest {
 protected:
  static Game_MapEventData Event(int32_t id, int32_t x, int32_t y) {
    Game_MapEventData e;
    e.id = id;
    e.name = "ev" + std::to_string(id);
    e.x = x;
    e.y = y;
    return e;
  }
  static std::vector<int32_t> Codes(Game_Scene& scene, int32_t start, size_t limit = 10000) {
    std::vector<int32_t> codes;
    for (int32_t c = scene.NextDrawCode(start); c != kDrawCodeEnd && codes.size() < limit;
         c = scene.NextDrawCode(start)) {
      codes.push_back(c);
    }
    return codes;
  }
};

TEST_F(SceneTest, TileRowCodesFollowTheRowsOfTheirTiles) {
  UseScreen(640, 480, 32);
  EnterMap(MakeMap(20, 20));
  Game_Scene::PartyCharacters() = [](int) -> Game_Character* { return nullptr; };
  Game_Scene scene;
  Game_Scene::PartyCharacters() = nullptr;
  EXPECT_EQ(scene.rowUnit, 4);
  scene.BuildRowLists();
  std::vector<int32_t> codes = Codes(scene, 0);
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(std::vector<int32_t>(codes.begin(), codes.begin() + 3),
            (std::vector<int32_t>{-998, -1000, -1001}));

  // Start row 36 (s / u = 9): the codes follow rows 7, 15, 23.
  scene.BuildRowLists();
  scene.priorityLists[1][7].push_back(5);
  scene.priorityLists[1][8].push_back(6);
  scene.priorityLists[1][15].push_back(7);
  codes = Codes(scene, 36, 6);
  EXPECT_EQ(codes, (std::vector<int32_t>{5, -1001, 6, 7, -1002, -1003}));

  // On a looping map the row above the view wraps to the last map row.
  EnterMap(MakeMap(20, 20), 2);
  scene.BuildRowLists();
  EXPECT_EQ(scene.NextDrawCode(0), -1019);
  EXPECT_EQ(scene.NextDrawCode(0), -1000);
}

TEST_F(SceneTest, RowUnitsAndExtraRowsOfShortMaps) {
  for (auto [tile, unit] : {std::pair{16, 2}, {32, 4}, {40, 5}, {48, 8}}) {
    EXPECT_EQ(RowUnitForTileSize(tile), unit);
  }
  UseScreen(640, 480, 32);
  EnterMap(MakeMap(20, 10));  // not taller than the screen's 15 rows
  Game_Scene scene;
  scene.BuildRowLists();
  EXPECT_EQ(scene.rowCount, 8 * 11 + 16 + 1);
}

TEST_F(SceneTest, ThroughEventsFirstDrawAboveEventsLast) {
  Game_MapData data = MakeMap(4, 3);
  data.events = {Event(0, 1, 1), Event(1, 1, 1), Event(2, 0, 0), Event(3, 2, 2)};
  EnterMap(data);
  Game_Map& map = g().GameMap;
  map.events[1].through = 1;
  map.events[2].alwaysOnTop = 1;  // higher on screen, still drawn last
  Game_Scene scene;
  scene.BuildRowLists();
  std::vector<int32_t> events;
  for (int32_t c : Codes(scene, 0)) {
    if (c >= 0) events.push_back(c);
  }
  EXPECT_EQ(events, (std::vector<int32_t>{1, 0, 3, 2}));
}

// A map zoomed out to 50 % around its top shows twice the rows: a character 28 tiles down
// stands on the screen and gets its row.
TEST_F(SceneTest, ZoomedOutMapsGiveRowsToEveryCharacterOnScreen) {
  UseScreen(640, 480, 32);
  Game_MapData data = MakeMap(20, 40);
  data.events = {Event(0, 3, 27)};
  EnterMap(data);
  Game_Scene scene;
  const auto drawsEvent = [&] {
    scene.BuildRowLists();
    const std::vector<int32_t> codes = Codes(scene, 0);
    return std::find(codes.begin(), codes.end(), 0) != codes.end();
  };
  EXPECT_FALSE(drawsEvent());  // below the unzoomed screen: no row
  g().GameMap.zoomPercent = 50;
  g().GameMap.zoomCenterX = 0;
  g().GameMap.zoomCenterY = 0;
  EXPECT_TRUE(drawsEvent());

  // Zoomed out around the screen's centre with the view 10 tiles down: a character in map
  // tile row 8 stands above the unzoomed screen (sort y -32) yet on the zoomed one; it gets
  // a row, and the over-character tiles of its tile row follow it.
  g().GameMap.events[0].y = 16;
  g().GameMap.events[0].realY = 2 * 32 * 16;
  g().GameMap.scrollY = 4 * 320;
  g().GameMap.zoomCenterX = 320;
  g().GameMap.zoomCenterY = 240;
  ASSERT_EQ(g().GameMap.events[0].GetSortY(), -32);
  scene.BuildRowLists();
  const std::vector<int32_t> codes = Codes(scene, 320);
  const auto at = std::find(codes.begin(), codes.end(), 0);
  ASSERT_NE(at, codes.end());
  ASSERT_NE(at + 1, codes.end());
  EXPECT_EQ(*(at + 1), kDrawCodeTileRowBase - 8);
  g().GameMap.zoomPercent = 100;
  scene.BuildRowLists();
  EXPECT_FALSE(drawsEvent());
}

class SpriteSceneTest : public SceneTest {
 protected:
  // Chip 0 ground, chip 1 a roof over characters; a sheet of 6 x 4 cells of 16 x 32 (map
  // events take diagonal graphics from the default Game.dat settings).
  void SetUpMap(std::vector<Game_MapEventData> events) {
    WriteGrid("tiles.png", 8, 1, 16, 16, 0);
    WriteGrid("chara.png", 6, 4, 16, 32, 50);
    TileSet().imageNames[0] = "tiles.png";
    TileSet().flagWords.resize(40, 0);
    TileSet().flagWords[33] = 0x100;
    Game_MapData data = MakeMap(4, 3);
    for (int32_t& v : data.layers[0]) v = 0;
    data.Cell(1, 1, 1) = 1;
    data.Cell(1, 2, 1) = 1;
    data.events = std::move(events);
    EnterMap(data);
    for (Game_Event& e : g().GameMap.events) e.SetGraphic("chara.png");
  }
  void DrawFrame(Game_Scene& scene) {
    Gfx_ClearScreen();
    scene.DrawMap();
  }
};

// The mask screen holds back the map layers by the system flag and each character by its
// own flag.
TEST_F(SpriteSceneTest, MapLayersAndCharactersAreMaskedByTheirFlags) {
  SetUpMap({Event(0, 3, 1)});
  const std::vector<uint32_t> white(32 * 48, 0xFFFFFFFFu);
  Gfx_WritePng(g().DataPath + "half.png", white.data(), 32, 48, 32);
  g().MaskScreen.Fill(0);
  g().MaskScreen.DrawMaskFile(32, 0, 1, 0, "half.png");  // the right half kept out
  const uint32_t chara = Swatch(50 + g().GameMap.events[0].pattern);
  Game_Scene scene;
  g().GameSystem.mapMasked = 1;
  DrawFrame(scene);
  EXPECT_EQ(Pixel(4, 40), Swatch(0));
  EXPECT_EQ(Pixel(36, 40), 0xFF000000u);  // the ground held back
  EXPECT_EQ(Pixel(52, 8), chara);         // the character is not marked
  g().GameSystem.mapMasked = 0;
  g().GameMap.events[0].maskMode = 1;
  DrawFrame(scene);
  EXPECT_EQ(Pixel(36, 40), Swatch(0));
  EXPECT_EQ(Pixel(52, 8), Swatch(0));  // the character held back, the ground under it shown
  Mask_DeleteScreen();
  Mask_DeleteAll();
}

TEST_F(SpriteSceneTest, CharactersDrawUnderTheOverTilesOfTheirRowAndOverEarlierRows) {
  SetUpMap({Event(0, 1, 1), Event(1, 2, 2)});
  Game_Scene scene;
  DrawFrame(scene);
  const uint32_t roof = Swatch(1);
  // Facing down: row 0 of the sheet, the column of the pattern.
  const uint32_t chara = Swatch(50 + g().GameMap.events[0].pattern);
  EXPECT_EQ(Pixel(24, 8), chara);   // the upper half of event 0, above its roof
  EXPECT_EQ(Pixel(24, 24), roof);   // the roof of its own row covers it
  EXPECT_EQ(Pixel(40, 24), chara);  // event 1 stands a row lower: over that roof
  EXPECT_EQ(Pixel(40, 40), chara);
  EXPECT_EQ(Pixel(56, 24), Swatch(0));
  EXPECT_EQ(g().GameMap.events[0].sprite.get(), &scene.eventSprites[0]);
}

TEST_F(SpriteSceneTest, AClearedCacheRebuildsTheSpritesBeforeTheNextDraw) {
  SetUpMap({Event(0, 1, 1)});
  WriteGrid("over.png", 6, 4, 16, 32, 150);
  g().GameMap.events[0].SetOverlayGraphic("over.png", 1);
  Game_Scene scene;
  DrawFrame(scene);
  EXPECT_EQ(scene.eventSprites[0].overlayHandles,
            std::vector<int32_t>{g().GraphicCache.SlotOf("over.png")});
  const std::string other = "other.png";
  WriteGrid(other, 1, 1, 4, 4, 90);
  ClearGraphicCache();
  ASSERT_TRUE(LoadGraphic(1, 1, 0, other));  // slot 0 now names another image
  DrawFrame(scene);
  EXPECT_EQ(scene.builtGeneration, g().GraphicCache.generation);
  EXPECT_EQ(scene.eventSprites[0].sheetSlot, g().GraphicCache.SlotOf("chara.png"));
  EXPECT_EQ(scene.mapRenderer.baseGraphic, g().GraphicCache.SlotOf("tiles.png"));
  // The rebuilt sprite has its overlay again, from its new slot, drawn over the sheet.
  EXPECT_EQ(scene.eventSprites[0].overlayHandles,
            std::vector<int32_t>{g().GraphicCache.SlotOf("over.png")});
  EXPECT_EQ(Pixel(24, 8), Swatch(150 + g().GameMap.events[0].pattern));
}

TEST_F(SpriteSceneTest, CellOfDirectionAndPattern) {
  SetUpMap({});
  WriteGrid("diag.png", 6, 4, 16, 16, 100);
  Game_Character ch;
  ch.x = 2;
  ch.y = 2;
  ch.realX = ch.realY = 2 * 16 * 2;
  ch.diagonalGraphics = 1;
  ch.SetGraphic("diag.png");
  struct Case {
    int16_t direction, pattern;
    int32_t cell;
  };
  for (const Case& c : {Case{6, 1, 14}, Case{9, 1, 23}, Case{2, 0, 1}, Case{1, 2, 6}}) {
    ch.direction = c.direction;
    ch.pattern = c.pattern;
    Gfx_ClearScreen();
    Game_CharacterSprite sprite(&ch);
    EXPECT_EQ(sprite.cell, c.cell) << c.direction;
    EXPECT_EQ(ch.sprite.get(), &sprite);
    // Centre x 24, feet y 32: the cell covers (16, 16) to (32, 32).
    EXPECT_EQ(Pixel(20, 20), Swatch(100 + c.cell - 1)) << c.direction;
    ch.sprite = nullptr;
  }
  ch.direction = 0;  // not a direction: drawn facing down, never off the sheet
  ch.pattern = 1;
  Game_CharacterSprite sprite(&ch);
  EXPECT_EQ(sprite.cell, 2);
  ch.sprite = nullptr;
}

// On a horizontally looping map scrolled a tile to the left, the last map column shows at
// the left edge, and so does the character standing on it.
TEST_F(SpriteSceneTest, LoopingMapsDrawCharactersAtTheWrappedEdge) {
  WriteGrid("tiles.png", 8, 1, 16, 16, 0);
  WriteGrid("chara.png", 6, 4, 16, 32, 50);
  TileSet().imageNames[0] = "tiles.png";
  Game_MapData data = MakeMap(4, 3);
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 3; ++y) data.Cell(0, x, y) = x;
  }
  data.events = {Event(0, 3, 1)};
  EnterMap(data, 1);
  g().GameMap.events[0].SetGraphic("chara.png");
  g().GameMap.scrollX = -16 * 4;
  Game_Scene scene;
  DrawFrame(scene);
  const uint32_t chara = Swatch(50 + g().GameMap.events[0].pattern);
  EXPECT_EQ(Pixel(20, 40), Swatch(0));  // map column 0 one tile to the right
  EXPECT_EQ(Pixel(4, 40), Swatch(3));   // the last column wrapped to the left edge
  EXPECT_EQ(Pixel(4, 8), chara);        // the character on that column, feet at y 32
  EXPECT_EQ(Pixel(20, 8), Swatch(0));
  EXPECT_EQ(scene.eventSprites[0].screenX, 8);
}

// The map's shake moves every character once, on top of the character's own shake.
TEST_F(SpriteSceneTest, ShakesOffsetCharactersExactlyOnce) {
  SetUpMap({});
  Game_Character ch;
  ch.x = ch.y = 2;
  ch.realX = ch.realY = 2 * 16 * 2;  // centre x 24, feet y 32: the cell covers (16, 0)-(32, 32)
  ch.SetGraphic("chara.png");
  struct Case {
    int32_t mapX, mapY, ownX, ownY;
  };
  for (const Case& c :
       {Case{0, 0, 0, 0}, Case{3, 2, 0, 0}, Case{-2, -1, 0, 0}, Case{3, 2, 1, -4}}) {
    g().GameMap.shakeOffsetX = c.mapX;
    g().GameMap.shakeOffsetY = c.mapY;
    ch.shakeOffsetX = c.ownX;
    ch.shakeOffsetY = c.ownY;
    const int32_t dx = c.mapX + c.ownX;
    const int32_t dy = c.mapY + c.ownY;
    Gfx_ClearScreen();
    Game_CharacterSprite sprite(&ch);
    EXPECT_EQ(sprite.screenX, 24 + dx) << c.mapX << "," << c.ownX;
    EXPECT_EQ(sprite.screenY, 32 + dy) << c.mapY << "," << c.ownY;
    EXPECT_EQ(sprite.sortY, 32 + dy) << c.mapY << "," << c.ownY;
    const uint32_t chara = Swatch(50 + ch.pattern);
    const uint32_t none = 0xFF000000u;
    EXPECT_EQ(Pixel(16 + dx, 8 + dy), chara) << c.mapX << "," << c.ownX;
    EXPECT_EQ(Pixel(15 + dx, 8 + dy), none) << c.mapX << "," << c.ownX;
    EXPECT_EQ(Pixel(31 + dx, 31 + dy), chara) << c.mapY << "," << c.ownY;
    EXPECT_EQ(Pixel(32 + dx, 32 + dy), none) << c.mapY << "," << c.ownY;
    ch.sprite = nullptr;
  }

  // In the map pass the tiles move by the map's shake too: the character keeps its place
  // on the ground and under its roof.
  ch.shakeOffsetX = ch.shakeOffsetY = 0;
  g().GameMap.events.clear();
  Game_MapData data = MakeMap(4, 3);
  for (int32_t& v : data.layers[0]) v = 0;
  data.Cell(1, 1, 1) = 1;
  Game_MapEventData e = Event(0, 1, 1);
  data.events = {e};
  EnterMap(data);
  g().GameMap.events[0].SetGraphic("chara.png");
  g().GameMap.shakeOffsetX = 3;
  g().GameMap.shakeOffsetY = 2;
  Game_Scene scene;
  DrawFrame(scene);
  const uint32_t chara = Swatch(50 + g().GameMap.events[0].pattern);
  EXPECT_EQ(Pixel(16 + 3, 8 + 2), chara);
  EXPECT_EQ(Pixel(15 + 3, 8 + 2), Swatch(0));   // the ground of tile (0, 0), shaken alike
  EXPECT_EQ(Pixel(16 + 3, 16 + 2), Swatch(1));  // the roof of tile (1, 1) still covers it
  EXPECT_EQ(Pixel(16 + 3, 15 + 2), chara);
}

// Zoom 200 % around (0, 0): the centre and feet move away from it and the cell doubles.
TEST_F(SpriteSceneTest, ZoomPlacesAndStretchesTheCell) {
  SetUpMap({});
  g().GameMap.zoomPercent = 200;
  Game_Character ch;
  ch.x = ch.y = 2;
  ch.realX = ch.realY = 2 * 16 * 2;  // unzoomed centre x 24, feet y 32
  ch.SetGraphic("chara.png");
  Gfx_ClearScreen();
  Game_CharacterSprite sprite(&ch);
  ch.sprite = nullptr;
  const uint32_t chara = Swatch(50 + sprite.cell - 1);
  // Centre 48, feet 64: the cell covers (32, 0) to (64, 64), clipped by the 64 x 48 screen.
  EXPECT_EQ(Pixel(32, 0), chara);
  EXPECT_EQ(Pixel(63, 47), chara);
  EXPECT_EQ(Pixel(31, 20), 0xFF000000u);
}

// A flash of 150/100/50 % half way through (f = 500) tints by +63, 0 and -63: the first pass
// darkens blue to 192/255, the additive second pass adds 63/255 of red; then the brightness
// is back at the tone's.
TEST_F(SpriteSceneTest, FlashTintsInTwoPasses) {
  SetUpMap({});
  Game_Character ch;
  ch.x = ch.y = 2;
  ch.realX = ch.realY = 2 * 16 * 2;
  ch.SetGraphic("chara.png");
  ch.flashColor = 150 << 16 | 100 << 8 | 50;
  ch.flashDuration = 10;
  ch.flashRemaining = 5;
  Gfx_ClearScreen();
  Game_CharacterSprite sprite(&ch);
  ch.sprite = nullptr;
  const uint32_t c = Swatch(50 + sprite.cell - 1);
  const uint32_t got = Pixel(20, 20);
  const auto channel = [](uint32_t v, int shift) { return static_cast<int>(v >> shift & 0xFF); };
  const int r = channel(c, 16), gr = channel(c, 8), b = channel(c, 0);
  EXPECT_NEAR(channel(got, 16), std::min(255, r + r * 63 / 255), 2);
  EXPECT_NEAR(channel(got, 8), gr, 2);
  EXPECT_NEAR(channel(got, 0), b * 192 / 255, 2);
  // The next drawing is at full brightness again.
  Gfx_SetBlendMode(0, 255);
  Gfx_Draw(40, 0, g().GraphicCache.Handle(sprite.sheetSlot, sprite.cell), 1);
  EXPECT_EQ(Pixel(44, 4), c);
}

// In a bush the lower half tile of the sheet and of every overlay is drawn at a third of
// the opacity, the rest whole; a jumping character is drawn whole.
TEST_F(SpriteSceneTest, BushDrawsTheLowerHalfTileFaintlyForSheetAndOverlays) {
  SetUpMap({});
  g().GameMap.tileFlags[32] |= 0x40;  // the ground chip is a bush
  WriteGrid("over.png", 6, 4, 16, 32, 150);
  Game_Character ch;
  ch.x = ch.y = 2;
  ch.realX = ch.realY = 2 * 16 * 2;  // the cell covers (16, 0)-(32, 32); lower part y 24..32
  ch.SetGraphic("chara.png");
  ch.SetOverlayGraphic("over.png", 1);
  ch.overlaysChanged = 1;
  const auto channels = [](uint32_t c) {
    return std::array<double, 3>{double(c >> 16 & 0xFF), double(c >> 8 & 0xFF), double(c & 0xFF)};
  };
  for (int32_t jump : {0, 4}) {
    ch.jumpCount = jump;
    ch.jumpPeak = jump / 2;  // |count - peak| = peak: the arc adds nothing
    ch.overlaysChanged = 1;  // a new sprite loads the overlays again
    Gfx_ClearScreen();
    Game_CharacterSprite sprite(&ch);
    ch.sprite = nullptr;
    const uint32_t sheet = Swatch(50 + sprite.cell - 1);
    const uint32_t over = Swatch(150 + sprite.cell - 1);
    EXPECT_EQ(Pixel(20, 10), over) << jump;
    if (jump != 0) {
      EXPECT_EQ(Pixel(20, 28), over);
      continue;
    }
    // Sheet at 85/255 over black, then the overlay at 85/255 over that.
    const auto s = channels(sheet);
    const auto o = channels(over);
    const auto got = channels(Pixel(20, 28));
    for (int i = 0; i < 3; ++i) {
      const double want = o[i] * 85 / 255 + s[i] * 85 / 255 * 170 / 255;
      EXPECT_NEAR(got[i], want, 3.0) << "channel " << i;
    }
  }
}

TEST_F(SpriteSceneTest, OpacityBlendAndOverlaySizeCheck) {
  SetUpMap({});
  Game_Character ch;
  ch.x = ch.y = 2;
  ch.realX = ch.realY = 2 * 16 * 2;
  ch.SetGraphic("chara.png");
  ch.opacity = 0;
  {
    Gfx_ClearScreen();
    Game_CharacterSprite sprite(&ch);
    EXPECT_EQ(sprite.drawAlpha, 0);
    EXPECT_EQ(Pixel(20, 20), 0xFF000000u);  // nothing drawn
  }
  ch.opacity = 128;
  ch.blendMode = 1;
  {
    Game_CharacterSprite sprite(&ch);
    int mode = 0, param = 0;
    Gfx_GetBlendMode(&mode, &param);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(param, 128);
  }
  ch.opacity = 255;
  ch.blendMode = 0;
  WriteGrid("small.png", 3, 4, 8, 8, 0);
  ch.SetOverlayGraphic("small.png", 1);
  ch.overlaysChanged = 1;
  testing::internal::CaptureStderr();
  Game_CharacterSprite sprite(&ch);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "重ねキャラチップのサイズがベースと異なります！ > 横24 縦32 (ベース 96 x 128)"),
            std::string::npos);
  EXPECT_EQ(sprite.overlayHandles, std::vector<int32_t>{-1});
  EXPECT_TRUE(ch.overlayGraphics[0].empty());
  ch.sprite = nullptr;
}

}  // namespace

namespace {

TEST_F(SpriteSceneTest, AFrameEntersTheStartMapAndShowsIt) {
  SetUpMap({Event(0, 1, 1)});
  Game_Globals& globals = g();
  globals.GameMap = Game_Map();  // no map yet: the frame enters the start map
  globals.GameMap.tileSets[0].imageNames[0] = "tiles.png";
  globals.GameScreen.runState = 1;
  globals.GameScreen.transferMap = 0;
  Game_Scene scene;
  scene.drawThisPass = true;
  scene.UpdateFrame();
  EXPECT_EQ(globals.GameMap.mapId, 0);
  EXPECT_TRUE(scene.drewLastPass);
  EXPECT_EQ(scene.eventSprites.size(), 1u);
  Gfx_Flip();
  std::vector<uint32_t> frame;
  int w = 0, h = 0;
  ASSERT_TRUE(Headless_LastFrame(frame, w, h));
  ASSERT_EQ(w, 64);
  EXPECT_EQ(frame[static_cast<size_t>(40 * 64 + 56)], Swatch(0));  // ground at (3, 2)
  EXPECT_EQ(frame[static_cast<size_t>(24 * 64 + 24)], Swatch(1));  // the roof at (1, 1)
}

}  // namespace
