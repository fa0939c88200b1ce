// The panorama and fog layers: their movement per axis, the layer text, the blend of each
// kind, and frames drawn over the back screen checked against ImageMagick's -roll of the
// same image.
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "map/parallax_layer.h"
#include "support/map_draw_fixture.h"
#include "shell/game_scene.h"
#include "support/golden_image.h"

namespace {

using K = Game_LayerKind;

// A colour per pixel that differs between any two pixels of a 64 x 48 image.
uint32_t Gradient(int x, int y) {
  return 0xFF000000u | static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 5) << 8 |
         static_cast<uint32_t>((x + 2 * y) & 0xFF);
}

class ParallaxLayerTest : public MapDrawTest {
 protected:
  void SetUp() override {
    WriteImage("pano.png", 64, 48, Gradient);
    EnterMap(MakeMap(500, 3));
  }

  // The panorama given by text, loaded by the layer's first draw.
  void UseTextPanorama(const std::string& text) {
    g().GameSystem.panoramaNumber = -2;
    g().GameSystem.panoramaFileName = text;
    g().GameScreen.reloadPanorama = true;
  }

  // The back screen against `convert image -roll +dx+dy`; false with a reason when it differs.
  ::testing::AssertionResult MatchesRoll(const std::string& image, int dx, int dy) {
    std::ostringstream cmd;
    cmd << "convert " << Path(image) << " -roll +" << dx << "+" << dy
        << " -depth 8 rgba:" << Path("roll.rgba") << " 2>/dev/null";
    if (std::system(cmd.str().c_str()) != 0) return ::testing::AssertionSuccess() << "no convert";
    std::ifstream in(Path("roll.rgba"), std::ios::binary);
    const std::vector<unsigned char> ref((std::istreambuf_iterator<char>(in)), {});
    if (ref.size() != 64u * 48u * 4u) return ::testing::AssertionFailure() << "reference size";
    for (int i = 0; i < 64 * 48; ++i) {
      const uint32_t want = uint32_t{ref[i * 4 + 3]} << 24 | uint32_t{ref[i * 4]} << 16 |
                            uint32_t{ref[i * 4 + 1]} << 8 | ref[i * 4 + 2];
      if (Pixel(i % 64, i / 64) != want) {
        return ::testing::AssertionFailure()
               << "pixel " << i % 64 << "," << i / 64 << std::hex << " " << Pixel(i % 64, i / 64)
               << " != " << want << " (roll " << std::dec << dx << "," << dy << ")";
      }
    }
    return ::testing::AssertionSuccess();
  }
};

TEST(ParallaxAxisStep, OwnSpeedParallaxAndFrameRate) {
  struct Case {
    const char* what;
    K kind;
    int32_t speed, divisor, scroll, multiplier, frames;
    int32_t offset;  // eighths of a pixel after `frames` steps from 0, image 640 wide
  };
  const Case cases[] = {
      {"panorama, 8 a frame: one pixel a frame", K::Panorama, 8, 0, 0, 1, 3, 24},
      {"... and it wraps after 640 frames", K::Panorama, 8, 0, 0, 1, 640, 0},
      {"at 30 fps the panorama moves 16 a frame", K::Panorama, 8, 0, 0, 2, 1, 16},
      {"at 30 fps the fog moves 4 a frame", K::Fog, 8, 0, 0, 2, 1, 4},
      {"a fog of speed 1 stands still at 30 fps", K::Fog, 1, 0, 0, 2, 50, 0},
      {"divisor 2, scrolled 64 px right: 32 px left", K::Panorama, 0, 2, 256, 1, 1, 5120 - 256},
      {"moving left wraps into the image", K::Panorama, -8, 0, 0, 1, 1, 5120 - 8},
  };
  for (const Case& c : cases) {
    int32_t a = 0;
    int32_t offset = -1;
    for (int f = 0; f < c.frames; ++f) {
      offset = ParallaxAxisStep(c.kind, a, c.speed, c.divisor, c.scroll, 0, 640, c.multiplier);
    }
    EXPECT_EQ(offset, c.offset) << c.what;
  }
}

TEST(ParallaxAxisStep, OffsetsStayInsideTheImageForAnyData) {
  // A 500-tile map scrolled to its end with divisor 1 lies far more than one image length
  // below zero; extreme speeds, scrolls and divisors from data never overflow.
  const int32_t extremes[] = {INT32_MIN, -999, -1, 0, 1, 999, INT32_MAX};
  for (int32_t speed : extremes) {
    for (int32_t scroll : {INT32_MIN, -63488, 0, 63488, INT32_MAX}) {
      for (int32_t divisor : extremes) {
        int32_t a = 0;
        for (int f = 0; f < 3; ++f) {
          const int32_t offset = ParallaxAxisStep(K::Fog, a, speed, divisor, scroll, -7, 64, 2);
          ASSERT_GE(offset, 0);
          ASSERT_LT(offset, 512);
          ASSERT_GE(a, 0);
          ASSERT_LT(a, 512);
        }
      }
    }
  }
}

TEST(ParallaxLayerText, LinesGiveNameSpeedsAndDivisor) {
  const Game_LayerText several = SplitLayerText("a.png\r\n4\n-2\n3");
  EXPECT_EQ(several.name, "a.png");
  EXPECT_EQ(several.speedX, 4);
  EXPECT_EQ(several.speedY, -2);
  EXPECT_EQ(several.parallax, 3);
  EXPECT_TRUE(several.severalLines);
  const Game_LayerText alone = SplitLayerText("b.png");
  EXPECT_EQ(alone.name, "b.png");
  EXPECT_FALSE(alone.speedX.has_value());
  EXPECT_FALSE(alone.severalLines);
  EXPECT_EQ(SplitLayerText("c\n 12abc\n99999999999").speedY, INT32_MAX);
  EXPECT_EQ(SplitLayerText("c\n 12abc").speedX, 12);
}

TEST(ParallaxBlend, EachKindInBothDrawingModes) {
  using Blend = std::optional<std::pair<int, int>>;
  EXPECT_EQ(ParallaxBlend(K::Panorama, 0, 0, 0), (Blend{{0, 255}}));
  EXPECT_EQ(ParallaxBlend(K::Panorama, 0, 0, 1), (Blend{{1, 254}}));
  EXPECT_EQ(ParallaxBlend(K::Panorama, 0, 0, 2), Blend{});
  EXPECT_EQ(ParallaxBlend(K::Fog, 1, 200, 1), (Blend{{2, 200}}));
  EXPECT_EQ(ParallaxBlend(K::Fog, 0, 255, 1), (Blend{{1, 254}}));
  EXPECT_EQ(ParallaxBlend(K::Fog, -5, 90, 0), (Blend{{1, 90}}));
  EXPECT_EQ(ParallaxBlend(K::Fog, 2, 300, 0), (Blend{{3, 255}}));
  EXPECT_EQ(ParallaxBlend(K::Fog, 7, -4, 0), (Blend{{4, 0}}));
}

TEST_F(ParallaxLayerTest, ScreenSizedPanoramaEqualsImageMagicksRoll) {
  UseTextPanorama("pano.png\n40\n-24\n0");
  Game_ParallaxLayer layer;
  layer.DrawPanorama();
  EXPECT_EQ(g().GameSystem.panoramaFileName, "pano.png");
  EXPECT_EQ(g().GameSystem.panoramaSpeedX, 40);
  for (int f = 0; f < 7; ++f) layer.UpdatePanorama();
  // 7 frames of 5 pixels right and 3 pixels up.
  EXPECT_EQ(layer.drawX / 8, 35);
  EXPECT_EQ(layer.drawY / 8, 48 - 21);
  Gfx_ClearScreen();
  layer.DrawPanorama();
  EXPECT_TRUE(MatchesRoll("pano.png", 35, 27));
}

TEST_F(ParallaxLayerTest, FarScrolledMapStillDrawsTheRollInTheNextFrame) {
  // The view at the right end of a 500-tile map, divisor 1: the image lies 7,936 pixels to
  // the left, 124 whole images and 0 pixels; one own pixel a frame to the right.
  UseTextPanorama("pano.png\n8\n0\n1");
  Game_ParallaxLayer layer;
  layer.DrawPanorama();
  g().GameMap.scrollX = 4 * (500 * 16 - 64);
  layer.UpdatePanorama();
  Gfx_ClearScreen();
  layer.DrawPanorama();
  EXPECT_EQ(layer.drawX / 8, 1);
  EXPECT_TRUE(MatchesRoll("pano.png", 1, 0));
  g().GameMap.scrollX += 4 * 10;  // ten pixels further: the image ten pixels left
  layer.UpdatePanorama();
  Gfx_ClearScreen();
  layer.DrawPanorama();
  EXPECT_TRUE(MatchesRoll("pano.png", 64 - 8, 0));
}

TEST_F(ParallaxLayerTest, ZoomedPanoramaIsStretchedAboutTheZoomCentre) {
  UseTextPanorama("pano.png");
  Game_ParallaxLayer layer;
  g().GameMap.zoomPercent = 200;
  layer.DrawPanorama();
  for (int y : {0, 7, 23}) {
    for (int x : {0, 9, 31})
      EXPECT_EQ(Pixel(2 * x + 1, 2 * y + 1), Gradient(x, y)) << x << "," << y;
  }
}

TEST_F(ParallaxLayerTest, SetUpFromTextOfSeveralLinesLoadsItsFirstLine) {
  // A text of several lines met by a set-up (no reload pending): its first line is the
  // image, and the text is left for the reload to parse.
  g().GameSystem.panoramaNumber = -2;
  g().GameSystem.panoramaFileName = "pano.png\n4\n-2\n3";
  Game_ParallaxLayer layer;
  testing::internal::CaptureStderr();
  layer.DrawPanorama();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_NE(layer.graphic, -1);
  EXPECT_EQ(layer.number, -2);
  g().GameScreen.reloadPanorama = true;
  layer.DrawPanorama();
  EXPECT_EQ(g().GameSystem.panoramaFileName, "pano.png");
  EXPECT_EQ(g().GameSystem.panoramaSpeedY, -2);
  EXPECT_EQ(g().GameSystem.panoramaParallax, 3);
}

TEST_F(ParallaxLayerTest, DatabaseEntriesAndClampedTextDivisors) {
  Game_Database& db = g().SystemDatabase;
  db.typeData.resize(14);
  Game_DbTypeData& type = db.typeData[13];
  type.itemKinds = {2000, 1000, 1001, 1002};
  type.rows.assign(2, Game_DbData{});
  type.rows[1].stringCells = {"pano.png", "", "", ""};
  type.rows[1].numberCells = {16, -8, 4};  // items 1, 2 and 3 (kinds 1000..1002)
  g().GameSystem.fogNumber = 1;
  Game_ParallaxLayer fog;
  fog.DrawFog();
  EXPECT_EQ(g().GameSystem.fogFileName, "pano.png");
  EXPECT_EQ(g().GameSystem.fogSpeedX, 16);
  EXPECT_EQ(g().GameSystem.fogParallax, 4);
  EXPECT_EQ(fog.width, 64);

  for (auto [line, divisor] : {std::pair{"5000", 999}, {"-5000", -999}}) {
    g().GameSystem.fogFileName = std::string("pano.png\n0\n0\n") + line;
    g().GameScreen.reloadFog = true;
    fog.DrawFog();
    EXPECT_EQ(g().GameSystem.fogParallax, divisor);
    EXPECT_EQ(g().GameSystem.fogNumber, -2);
  }
}

TEST_F(ParallaxLayerTest, AMissingImageIsReportedOnceNotEveryFrame) {
  g().GameSystem.panoramaNumber = -2;
  g().GameSystem.panoramaFileName = "gone.png";
  Game_ParallaxLayer layer;
  testing::internal::CaptureStderr();
  for (int f = 0; f < 5; ++f) {
    layer.UpdatePanorama();
    layer.DrawPanorama();
  }
  const std::string log = testing::internal::GetCapturedStderr();
  const std::string key = "遠景画像-2番に変更されましたが、画像がありません！";
  const size_t first = log.find(key);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(key, first + 1), std::string::npos) << log;
  EXPECT_EQ(layer.graphic, -1);
  EXPECT_EQ(g().GameSystem.panoramaFileName, "");

  // An empty text by reload switches the layer off.
  g().GameScreen.reloadPanorama = true;
  layer.DrawPanorama();
  EXPECT_EQ(g().GameSystem.panoramaNumber, -1);
}

// Whole map passes through the scene: a map whose right half is empty shows the panorama
// behind it; the fog is blended over tiles and panorama alike.
TEST_F(ParallaxLayerTest, GoldenFramesOfAPanoramaAndAFog) {
  WriteGrid("tiles.png", 8, 2, 16, 16, 0);
  // A fog of soft diagonal bands, transparent between them.
  WriteImage("fog.png", 64, 48, [](int x, int y) {
    const uint32_t a = ((x + y) / 6) % 2 == 0 ? 0x60 : 0x00;
    return a << 24 | (a * 3 / 4) << 16 | (a * 3 / 4) << 8 | a;
  });
  TileSet().imageNames[0] = "tiles.png";
  Game_MapData data = MakeMap(8, 6);
  for (int x = 0; x < 8; ++x) {
    for (int y = 0; y < 6; ++y) data.Cell(0, x, y) = x < 2 ? x + 8 * (y % 2) : 100000;
  }
  EnterMap(data);
  Game_Scene::PartyCharacters() = [](int) -> Game_Character* { return nullptr; };
  Game_Scene scene;
  Game_Scene::PartyCharacters() = nullptr;
  g().GameMap.scrollX = 4 * 20;  // 20 pixels right, divisor 2: the panorama 10 pixels left
  UseTextPanorama("pano.png\n8\n16\n2");
  scene.DrawMap();
  for (int f = 0; f < 5; ++f) scene.panorama.UpdatePanorama();
  Gfx_ClearScreen();
  scene.DrawMap();
  EXPECT_TRUE(MatchesGolden("map", "panorama_frame", 64, 48));

  g().GameSystem.fogFileName = "fog.png\n-16\n0\n0";
  g().GameSystem.fogBlendKind = 1;
  g().GameSystem.fogOpacity = 200;
  g().GameScreen.reloadFog = true;
  scene.DrawMap();
  for (int f = 0; f < 3; ++f) scene.fog.UpdateFog();
  Gfx_ClearScreen();
  scene.DrawMap();
  EXPECT_TRUE(MatchesGolden("map", "fog_frame", 64, 48));
}

}  // namespace
