#include <cstdlib>
#include <fstream>
#include <sstream>

#include "map/map_renderer.h"
#include "support/map_draw_fixture.h"

namespace {

constexpr int32_t kAuto0 = 200000;  // autotile image 0 (tile id 1)

class MapRendererTest : public MapDrawTest {
 protected:
  // Chips 16 x 16 in Swatch(c); autotile image 0 one frame, quarter entry e in
  // Swatch(100 + e - 1); image 1 three frames, quarter entry e in Swatch(200 + e - 1).
  void WriteTileImages() {
    WriteGrid("tiles.png", 8, 2, 16, 16, 0);
    WriteGrid("auto.png", 2, 10, 8, 8, 100);
    WriteGrid("anim.png", 6, 10, 8, 8, 200);
    TileSet().imageNames[0] = "tiles.png";
    TileSet().imageNames[1] = "auto.png";
    TileSet().imageNames[2] = "anim.png";
  }
  void SetFlag(int32_t tileId, int32_t flag) {
    auto& flags = TileSet().flagWords;
    if (flags.size() <= static_cast<size_t>(tileId)) flags.resize(tileId + 1, 0);
    flags[tileId] = flag;
  }
  void StartFrame() {
    Gfx_ClearScreen();
    g().GameScreen.tileAreaStartX = kTileAreaNotComputed;
  }
};

TEST_F(MapRendererTest, FrameEqualsImageMagickComposition) {
  WriteTileImages();
  Game_MapData data = MakeMap(4, 3);
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 3; ++y) data.Cell(0, x, y) = x + 4 * y;
  }
  data.Cell(1, 2, 1) = kAuto0 + 1234;
  data.Cell(1, 0, 2) = kAuto0 + 4000;
  EnterMap(data);
  Game_MapRenderer renderer;
  StartFrame();
  renderer.DrawLayers(0, -1);
  renderer.DrawLayers(2, -1);

  std::ostringstream cmd;
  cmd << "convert -size 64x48 xc:black";
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 3; ++y) {
      const int c = x + 4 * y;
      cmd << " \\( " << Path("tiles.png") << " -crop 16x16+" << (c % 8) * 16 << "+" << (c / 8) * 16
          << " +repage \\) -geometry +" << x * 16 << "+" << y * 16 << " -composite";
    }
  }
  // Quarter q of pattern d: quarter row 2d (top) or 2d + 1 (bottom), column q mod 2.
  const auto autotile = [&](int cx, int cy, int digits) {
    const int d[4] = {digits / 1000 % 10, digits / 100 % 10, digits / 10 % 10, digits % 10};
    for (int q = 0; q < 4; ++q) {
      cmd << " \\( " << Path("auto.png") << " -crop 8x8+" << (q % 2) * 8 << "+"
          << (2 * d[q] + q / 2) * 8 << " +repage \\) -geometry +" << cx * 16 + (q % 2) * 8 << "+"
          << cy * 16 + (q / 2) * 8 << " -composite";
    }
  };
  autotile(2, 1, 1234);
  autotile(0, 2, 4000);
  cmd << " -depth 8 rgba:" << Path("ref.rgba") << " 2>/dev/null";
  if (std::system(cmd.str().c_str()) != 0) GTEST_SKIP() << "ImageMagick convert not available";
  std::ifstream in(Path("ref.rgba"), std::ios::binary);
  std::vector<unsigned char> ref((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(ref.size(), 64u * 48u * 4u);
  int mismatches = 0;
  for (int i = 0; i < 64 * 48; ++i) {
    const uint32_t expected = uint32_t{ref[i * 4 + 3]} << 24 | uint32_t{ref[i * 4]} << 16 |
                              uint32_t{ref[i * 4 + 1]} << 8 | ref[i * 4 + 2];
    if (Pixel(i % 64, i / 64) != expected && mismatches++ < 5) {
      ADD_FAILURE() << "pixel " << i % 64 << "," << i / 64 << std::hex << " "
                    << Pixel(i % 64, i / 64) << " != " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(MapRendererTest, LayersWaitForThePassOfTheirPriority) {
  WriteTileImages();
  SetFlag(32 + 1, 0x100);         // chip 1: over characters
  SetFlag(32 + 2, 0x10 | 0x100);  // chip 2: always over (both bits: 2)
  Game_MapData data = MakeMap(4, 3);
  for (int32_t& v : data.layers[0]) v = 100000;
  data.Cell(0, 0, 0) = 0;
  data.Cell(1, 0, 0) = 1;
  data.Cell(2, 0, 0) = 2;
  data.Cell(0, 1, 0) = 1;  // priority 1 under priority 0: both wait for the row
  data.Cell(1, 1, 0) = 0;
  EnterMap(data);
  Game_MapRenderer renderer;
  EXPECT_EQ(renderer.PriorityOf(34), 2);
  StartFrame();
  renderer.DrawLayers(0, -1);
  EXPECT_EQ(Pixel(1, 1), Swatch(0));
  EXPECT_EQ(Pixel(17, 1), 0xFF000000u);
  renderer.DrawLayers(1, 0);
  EXPECT_EQ(Pixel(1, 1), Swatch(1));
  EXPECT_EQ(Pixel(17, 1), Swatch(0));
  renderer.DrawLayers(1, 0);  // a second call for the row draws nothing again
  renderer.DrawLayers(2, -1);
  EXPECT_EQ(Pixel(1, 1), Swatch(2));
  EXPECT_EQ(Pixel(17, 1), Swatch(0));
  // An empty cell stays undrawn: (2, 2) is view cell (2, 2), grid (2 + 2) * 200 + 3.
  EXPECT_EQ(renderer.drawnLayer[4 * kTileGridSide + 3], -1);
  EXPECT_EQ(g().GameScreen.currentMapRenderer, &renderer);
}

TEST_F(MapRendererTest, LoopingMapsDrawTheirWrappedEdge) {
  WriteTileImages();
  Game_MapData data = MakeMap(4, 3);
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 3; ++y) data.Cell(0, x, y) = x + 4 * y;
  }
  for (int32_t loop : {0, 3}) {
    EnterMap(data, loop);
    Game_MapRenderer renderer;
    StartFrame();
    renderer.originX = -8;
    renderer.originY = -8;  // wrapped into the map's height by the first pass
    renderer.DrawLayers(0, -1);
    renderer.DrawLayers(2, -1);
    EXPECT_EQ(renderer.originY, 40);
    // View column 0 shows map column 0 at x 8; column -1 the last column at x -8.
    // View row 0 (y -8..8) shows map row 40 / 16 = 2.
    EXPECT_EQ(Pixel(8, 0), Swatch(4 * 2 + 0)) << loop;
    EXPECT_EQ(Pixel(0, 0), loop ? Swatch(4 * 2 + 3) : 0xFF000000u) << loop;
    EXPECT_EQ(Pixel(24, 0), Swatch(4 * 2 + 1)) << loop;
    // View row 1 shows map row 3: the first row again on a looping map.
    EXPECT_EQ(Pixel(8, 8), loop ? Swatch(0) : 0xFF000000u) << loop;
  }
}

// Zoom 200 % around the screen's top-left corner: every chip covers twice its size.
TEST_F(MapRendererTest, ZoomStretchesTheChipsAroundTheCentre) {
  WriteTileImages();
  Game_MapData data = MakeMap(4, 3);
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 3; ++y) data.Cell(0, x, y) = x + 4 * y;
  }
  EnterMap(data);
  Game_MapRenderer renderer;
  g().GameMap.zoomPercent = 200;
  StartFrame();
  renderer.DrawLayers(0, -1);
  EXPECT_EQ(Pixel(31, 31), Swatch(0));
  EXPECT_EQ(Pixel(32, 31), Swatch(1));
  EXPECT_EQ(Pixel(31, 32), Swatch(4));
  g().GameMap.zoomPercent = 0;  // nothing is drawn
  StartFrame();
  renderer.DrawLayers(0, -1);
  EXPECT_EQ(Pixel(1, 1), 0xFF000000u);
}

TEST_F(MapRendererTest, AutotileFramesFollowTheMapFrameCounter) {
  WriteTileImages();
  Game_MapData data = MakeMap(4, 3);
  data.Cell(0, 0, 0) = 300000;  // image 1 (three frames), pattern 0 everywhere
  EnterMap(data);
  Game_MapRenderer renderer;
  EXPECT_EQ(renderer.autotileFrames[1], 3);
  for (auto [frames, frame] : {std::pair{0, 0}, {19, 0}, {20, 1}, {59, 2}, {60, 0}}) {
    g().GameMap.frameCount = frames;
    StartFrame();
    renderer.DrawLayers(0, -1);
    // Top-left quarter: quarter row 0, quarter column 2f.
    EXPECT_EQ(Pixel(0, 0), Swatch(200 + 2 * frame)) << frames;
    EXPECT_EQ(Pixel(8, 8), Swatch(200 + 6 + 2 * frame + 1)) << frames;
  }
  EXPECT_EQ(renderer.GetTileInfo(1, 2, 0, 0, 0, false), 1);  // animationCounter 3, 3 frames
}

TEST_F(MapRendererTest, NegativeTileValueIsFatalThroughTheSeam) {
  WriteTileImages();
  Game_MapData data = MakeMap(4, 3);
  for (int32_t& v : data.layers[0]) v = 0;
  data.Cell(1, 2, 1) = -5;
  EnterMap(data);
  Game_MapRenderer renderer;
  int code = 0;
  int raised = 0;
  SetMapFatalHook([&](int c) { code = c, ++raised; });
  testing::internal::CaptureStderr();
  for (int frame = 0; frame < 2; ++frame) {  // every pass of two frames meets the cell
    StartFrame();
    renderer.DrawLayers(0, -1);
    renderer.DrawLayers(1, 1);
    renderer.DrawLayers(2, -1);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  SetMapFatalHook({});
  EXPECT_EQ(code, 1);
  EXPECT_EQ(raised, 1);
  const std::string line = "　=>　タイルID -5 　座標(レイヤー2 X:2 Y:1)";
  const size_t at = err.find(line);
  EXPECT_NE(at, std::string::npos) << err;
  EXPECT_EQ(err.find(line, at + 1), std::string::npos) << "reported twice";
  // The bad layer draws nothing; the cell's floor and its neighbours are drawn.
  EXPECT_EQ(Pixel(2 * 16 + 1, 16 + 1), Swatch(0));
  EXPECT_EQ(Pixel(3 * 16 + 1, 16 + 1), Swatch(0));
}

// Values without an image draw nothing, silently, and the layers below stay visible; a
// priority look-up never reads past its table.
TEST_F(MapRendererTest, ValuesWithoutAnImageDrawNothing) {
  WriteTileImages();
  for (int32_t v : {3300000, 2147483647, 99999, 16, 3200000, 100000}) {
    Game_MapData data = MakeMap(4, 3);
    data.Cell(0, 1, 1) = 0;  // the floor shows through the value above it
    data.Cell(1, 1, 1) = v;
    data.Cell(0, 2, 1) = v;  // the layer above the value still draws
    data.Cell(1, 2, 1) = 1;
    EnterMap(data);
    Game_MapRenderer renderer;
    testing::internal::CaptureStderr();
    StartFrame();
    renderer.DrawLayers(0, -1);
    renderer.DrawLayers(2, -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << v;
    EXPECT_EQ(Pixel(16 + 1, 16 + 1), Swatch(0)) << v;
    EXPECT_EQ(Pixel(32 + 1, 16 + 1), Swatch(1)) << v;
    EXPECT_EQ(renderer.drawnLayer[(1 + 2) * kTileGridSide + 2], 0) << v;
    EXPECT_EQ(renderer.drawnLayer[(1 + 2) * kTileGridSide + 3], 1) << v;
  }
}

TEST_F(MapRendererTest, ATilesetChangedToMissingImagesDrawsNothingAndSaysSo) {
  WriteTileImages();
  Game_MapData data = MakeMap(4, 3);
  data.Cell(0, 0, 0) = 0;
  data.Cell(0, 1, 0) = kAuto0;
  EnterMap(data);
  Game_MapRenderer renderer;
  StartFrame();
  renderer.DrawLayers(0, -1);
  ASSERT_EQ(Pixel(1, 1), Swatch(0));
  ASSERT_NE(Pixel(17, 1), 0xFF000000u);

  // The tileset changes to one whose images are not there: the next draw loads them.
  g().GameMap.baseTileImage = "gone.png";
  g().GameMap.autoTileImages[0] = "gone_auto.png";
  testing::internal::CaptureStderr();
  StartFrame();
  renderer.DrawLayers(0, -1);
  const std::string reports = testing::internal::GetCapturedStderr();
  EXPECT_NE(reports.find("gone.png"), std::string::npos) << reports;
  EXPECT_EQ(Pixel(1, 1), 0xFF000000u);   // not the old tileset's chip
  EXPECT_EQ(Pixel(17, 1), 0xFF000000u);  // nor its autotile
}

TEST_F(MapRendererTest, VisibleAreaPerTileSize) {
  struct Case {
    int tile, endX, endY;
  };
  for (const Case& c : {Case{32, 21, 16}, Case{16, 42, 32}}) {
    UseScreen(640, 480, c.tile);
    WriteTileImages();
    EnterMap(MakeMap(4, 3));
    Game_MapRenderer renderer;
    StartFrame();
    renderer.DrawLayers(0, -1);
    const Game_Screen& s = g().GameScreen;
    EXPECT_EQ(s.tileAreaStartX, -1);
    EXPECT_EQ(s.tileAreaStartY, -1);
    EXPECT_EQ(s.tileAreaEndX, c.endX) << c.tile;
    EXPECT_EQ(s.tileAreaEndY, c.endY) << c.tile;
  }
}

TEST_F(MapRendererTest, ImageChecksGrowTheFlagTableAndReportWrongSizes) {
  UseScreen(640, 480, 32);
  WriteGrid("big.png", 8, 16, 32, 32, 0);  // 256 x 512: 16 chip rows
  WriteGrid("narrow.png", 2, 1, 32, 32, 0);
  WriteGrid("auto3.png", 6, 10, 16, 16, 0);  // 96 x 160: three frames
  TileSet().imageNames[0] = "big.png";
  TileSet().imageNames[1] = "auto3.png";
  Game_MapData data = MakeMap(4, 3);
  data.Cell(0, 0, 0) = 200000;
  EnterMap(data);
  {
    Game_MapRenderer renderer;
    EXPECT_EQ(g().GameMap.tileFlags.size(), 160u);
    EXPECT_EQ(renderer.autotileFrames[0], 3);
    renderer.animationCounter = 7;
    EXPECT_EQ(renderer.GetTileInfo(1, 1, 0, 0, 0, false), 2);
  }
  g().GameMap.baseTileImage = "narrow.png";
  testing::internal::CaptureStderr();
  Game_MapRenderer renderer;
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "基本タイルセットの横サイズが256ピクセルになっていません！ => 横64ピクセル"),
            std::string::npos);
  EXPECT_EQ(renderer.baseImageName, "narrow.png");
}

TEST_F(MapRendererTest, TileInfoAndChipNumbers) {
  Game_MapData data = MakeMap(4, 3);
  data.Cell(0, 1, 1) = 301234;
  EnterMap(data);
  Game_MapRenderer renderer;
  renderer.autotileFrames[1] = 3;
  renderer.animationCounter = 7;
  EXPECT_EQ(renderer.GetTileInfo(0, 2, 2, 2, 0, false), 2345);
  EXPECT_EQ(renderer.GetTileInfo(0, 2, 3, 2, 0, true), 3);  // quarter 1: hundreds digit
  EXPECT_EQ(renderer.GetTileInfo(2, 2, 2, 2, 0, false), 3);
  EXPECT_EQ(renderer.GetTileInfo(3, 2, 2, 3, 0, true), 2 * (1 + (2 * 3 + 1) * 3) + 1);
  EXPECT_EQ(renderer.GetTileInfo(4, 2, 2, 2, 0, false), 60);
  EXPECT_EQ(renderer.GetTileInfo(5, 2, 2, 2, 0, false), 2);
  EXPECT_EQ(renderer.GetTileInfo(9, 2, 2, 2, 0, false), 9);
  EXPECT_EQ(renderer.GetTileInfo(2, 2, 0, 0, 0, false), 0);  // a chip cell: no frames

  for (auto [n, id] : {std::pair{7, 7}, {8, 32}, {-11, 8}, {-34, 31}, {0, 0}}) {
    EXPECT_EQ(ConvertChipNumber(n), id) << n;
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(ConvertChipNumber(-5), 0);
  EXPECT_EQ(ConvertChipNumber(-35), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("変換しようとしたチップ番号 [-35]"),
            std::string::npos);
}

}  // namespace
