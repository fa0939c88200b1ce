// Pictures in the map pass: numbers -100000 and below lie under every tile, -99999 to -1
// over the lower tiles and under the characters and the tiles drawn over them.
#include <gtest/gtest.h>

#include "support/map_draw_fixture.h"
#include "presentation/game_picture_list.h"
#include "shell/game_scene.h"

namespace {

class PictureLayersTest : public MapDrawTest {
 protected:
  // Chip 0 ground everywhere, chip 1 a roof over characters at tile (1, 1), where one event
  // stands wearing a sheet of 16 x 32 cells.
  PictureLayersTest() {
    WriteGrid("tiles.png", 8, 1, 16, 16, 0);
    WriteGrid("chara.png", 6, 4, 16, 32, 50);
    WriteImage("red.png", 64, 48, [](int, int) { return 0xFFFF0000u; });
    TileSet().imageNames[0] = "tiles.png";
    TileSet().flagWords.resize(40, 0);
    TileSet().flagWords[33] = 0x100;
    Game_MapData data = MakeMap(4, 3);
    for (int32_t& v : data.layers[0]) v = 0;
    data.Cell(1, 1, 1) = 1;
    Game_MapEventData event;
    event.id = 0;
    event.x = 1;
    event.y = 1;
    data.events = {event};
    EnterMap(data);
    g().GameMap.events[0].SetGraphic("chara.png");
  }
  void Show(int32_t number) {
    Game_PictureShowArgs a;
    a.x = a.y = 0;
    g().PictureList.Clear(false);
    g().PictureList.Show(number, number, "red.png", a, false, false);
  }
  void Draw(Game_Scene& scene) {
    Gfx_SetDrawScreen(kGfxBackScreen);
    Gfx_ClearScreen();
    scene.DrawMap();
  }
};

TEST_F(PictureLayersTest, UnderTheTilesOrUnderTheCharacters) {
  Game_Scene scene;
  const uint32_t red = 0xFFFF0000u;
  const uint32_t chara = Swatch(50 + g().GameMap.events[0].pattern);
  Show(-100000);
  Draw(scene);
  EXPECT_EQ(Pixel(56, 40), Swatch(0));  // ground covers the picture
  Show(-1);
  Draw(scene);
  EXPECT_EQ(Pixel(56, 40), red);        // over the ground
  EXPECT_EQ(Pixel(24, 8), chara);       // under the character
  EXPECT_EQ(Pixel(24, 24), Swatch(1));  // and under the roof over it
  Show(0);                              // layer 0 belongs to the frame, not to the map pass
  Draw(scene);
  EXPECT_EQ(Pixel(56, 40), Swatch(0));
}

}  // namespace
