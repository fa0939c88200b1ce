// Image-tile mode: tile values naming entries of the image-tile list, drawn with their own
// sizes, offsets and frames; a frame compared with ImageMagick's composition of the same
// tiles; the table of empty runs; and damaged lists that must draw nothing out of bounds.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "map/map_renderer.h"
#include "support/map_draw_fixture.h"

namespace {

constexpr int32_t kEmpty = 100000;

class ImageTilesTest : public MapDrawTest {
 protected:
  // Entry i of the list: its image, offset and frames (the list grows as needed).
  void SetEntry(size_t i, const std::string& name, int32_t offX = 0, int32_t offY = 0,
                int32_t frames = 1, int32_t duration = 1) {
    Game_System& s = g().GameSystem;
    s.tileMode = 1;
    const size_t n = std::max(s.imageTileNames.size(), i + 1);
    s.imageTileNames.resize(n);
    s.imageTileOffsetX.resize(n, 0);
    s.imageTileOffsetY.resize(n, 0);
    s.imageTileFrameCounts.resize(n, 1);
    s.imageTileFrameDurations.resize(n, 1);
    s.imageTileNames[i] = name;
    s.imageTileOffsetX[i] = offX;
    s.imageTileOffsetY[i] = offY;
    s.imageTileFrameCounts[i] = frames;
    s.imageTileFrameDurations[i] = duration;
  }
  static Game_MapData EmptyMap(int32_t w, int32_t h) {
    Game_MapData data = MakeMap(w, h);
    for (auto& layer : data.layers) std::fill(layer.begin(), layer.end(), kEmpty);
    return data;
  }
  void DrawFrame(Game_MapRenderer& renderer) {
    Gfx_ClearScreen();
    g().GameScreen.tileAreaStartX = kTileAreaNotComputed;
    renderer.originX = g().GameMap.scrollX / 4;
    renderer.originY = g().GameMap.scrollY / 4;
    renderer.DrawLayers(0, -1);
    renderer.DrawLayers(2, -1);
  }
  int32_t Run(const Game_MapRenderer& renderer, int row, int offset) const {
    return renderer.emptyRuns[static_cast<size_t>(row) * kTileGridSide + offset];
  }
};

TEST(ImageTileEntry, ValuesNameEntries) {
  const std::pair<int32_t, int32_t> cases[] = {
      {5, 38},     {0, 33},     {-33, 0},    {-34, -1},    {-40, -1},
      {300000, 3}, {200000, 2}, {101234, 1}, {100000, -1}, {104444, -1},
  };
  for (auto [value, entry] : cases) EXPECT_EQ(ImageTileEntry(value), entry) << value;
}

TEST_F(ImageTilesTest, FrameEqualsImageMagicksCompositionOfTheSameTiles) {
  WriteGrid("a.png", 2, 2, 8, 8, 10);   // a tile of four swatches
  WriteGrid("b.png", 3, 2, 8, 10, 20);  // 24 x 20, larger than a tile
  WriteGrid("c.png", 1, 1, 8, 8, 30);   // 8 x 8
  SetEntry(38, "a.png");                // chip value 5
  SetEntry(3, "b.png", -4, -2);         // 300,000
  SetEntry(2, "c.png", 4, 6);           // 2xx,xxx
  Game_MapData data = EmptyMap(4, 3);
  data.Cell(0, 0, 0) = 5;
  data.Cell(0, 1, 0) = 300000;
  data.Cell(0, 2, 1) = 201234;
  data.Cell(1, 2, 1) = 5;  // layer 1 over layer 0 in the same cell
  data.Cell(0, 3, 2) = 300000;
  data.Cell(2, 0, 2) = 5;
  EnterMap(data);
  Game_MapRenderer renderer;
  DrawFrame(renderer);

  // Rows top to bottom, columns left to right, layers 0 to 2: the order of the drawing.
  struct Tile {
    int x, y;
    const char* image;
    int dx, dy;
  };
  const Tile tiles[] = {{0, 0, "a.png", 0, 0}, {1, 0, "b.png", -4, -2}, {2, 1, "c.png", 4, 6},
                        {2, 1, "a.png", 0, 0}, {0, 2, "a.png", 0, 0},   {3, 2, "b.png", -4, -2}};
  std::ostringstream cmd;
  cmd << "convert -size 64x48 xc:black";
  for (const Tile& t : tiles) {
    const int x = t.x * 16 + t.dx, y = t.y * 16 + t.dy;
    cmd << " " << Path(t.image) << " -geometry " << (x < 0 ? "-" : "+") << std::abs(x)
        << (y < 0 ? "-" : "+") << std::abs(y) << " -composite";
  }
  cmd << " -depth 8 rgba:" << Path("ref.rgba") << " 2>/dev/null";
  if (std::system(cmd.str().c_str()) != 0) GTEST_SKIP() << "ImageMagick convert not available";
  std::ifstream in(Path("ref.rgba"), std::ios::binary);
  const std::vector<unsigned char> ref((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(ref.size(), 64u * 48u * 4u);
  int mismatches = 0;
  for (int i = 0; i < 64 * 48; ++i) {
    const uint32_t want = uint32_t{ref[i * 4 + 3]} << 24 | uint32_t{ref[i * 4]} << 16 |
                          uint32_t{ref[i * 4 + 1]} << 8 | ref[i * 4 + 2];
    if (Pixel(i % 64, i / 64) != want && mismatches++ < 5) {
      ADD_FAILURE() << "pixel " << i % 64 << "," << i / 64 << std::hex << " "
                    << Pixel(i % 64, i / 64) << " != " << want;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(ImageTilesTest, FramesFollowTheMapFrameCounter) {
  WriteGrid("anim.png", 1, 4, 16, 16, 40);  // four frames stacked
  SetEntry(38, "anim.png", 0, 0, 4, 10);
  Game_MapData data = EmptyMap(4, 3);
  data.Cell(0, 1, 1) = 5;
  EnterMap(data);
  Game_MapRenderer renderer;
  for (auto [counter, frame] : {std::pair{0, 0}, {9, 0}, {10, 1}, {25, 2}, {39, 3}, {40, 0}}) {
    g().GameMap.frameCount = counter;
    DrawFrame(renderer);
    EXPECT_EQ(Pixel(20, 20), Swatch(40 + frame)) << "counter " << counter;
  }
}

TEST_F(ImageTilesTest, EmptyRunsJumpToTheNextTileAndFollowTileChanges) {
  WriteGrid("a.png", 1, 1, 16, 16, 50);
  SetEntry(38, "a.png");
  // The area starts one column left of the view: offset a is map column a - 1.
  Game_MapData data = EmptyMap(20, 3);
  for (int y = 0; y < 3; ++y) {
    data.Cell(0, 1, y) = 5;
    data.Cell(2, 4, y) = 5;
  }
  EnterMap(data);
  Game_MapRenderer renderer;
  DrawFrame(renderer);
  const Game_Screen& screen = g().GameScreen;
  const int nx = screen.tileAreaEndX - screen.tileAreaStartX + 1;
  EXPECT_EQ(nx, 9);
  for (int row : {0, 4}) {
    EXPECT_EQ(Run(renderer, row, 0), 2);
    EXPECT_EQ(Run(renderer, row, 2), 5);
    EXPECT_EQ(Run(renderer, row, 5), nx);
  }
  EXPECT_EQ(Pixel(20, 4), Swatch(50));  // map column 1
  EXPECT_EQ(Pixel(4, 4), 0xFF000000u);
  EXPECT_EQ(Pixel(52, 4), 0xFF000000u);

  // A tile written without the request leaves the table as it was; with it, it is rebuilt.
  // The area's first row is 11 rows above the view: table row 2 is map row 0.
  g().GameMap.mapData.Cell(0, 2, 0) = 5;
  DrawFrame(renderer);
  EXPECT_EQ(Run(renderer, 2, 2), 5);
  g().GameScreen.tileSkipTableDirty = true;
  DrawFrame(renderer);
  EXPECT_EQ(Run(renderer, 2, 2), 3);
  EXPECT_EQ(Run(renderer, 2, 3), 5);
  EXPECT_EQ(Run(renderer, 0, 2), 5);
  EXPECT_EQ(Pixel(36, 4), Swatch(50));  // map column 2 drawn now
}

TEST_F(ImageTilesTest, ALoopingMapDrawsItsWrappedColumnOnlyWhenItLoops) {
  WriteGrid("a.png", 1, 1, 16, 16, 60);
  SetEntry(38, "a.png");
  Game_MapData data = EmptyMap(10, 3);
  data.Cell(0, 9, 0) = 5;  // the map's last column
  for (int32_t loop : {0, 1}) {
    EnterMap(data, loop);
    g().GameMap.scrollX = 4 * -8;  // the view starts 8 pixels left of the map
    Game_MapRenderer renderer;
    DrawFrame(renderer);
    EXPECT_EQ(Pixel(2, 2), loop ? Swatch(60) : 0xFF000000u) << "loop " << loop;
  }
}

TEST_F(ImageTilesTest, DamagedListsAndFarZoomCentresDrawNothingOutOfBounds) {
  WriteGrid("a.png", 1, 2, 16, 16, 70);
  SetEntry(38, "a.png", 0, 0, 0, 0);  // count and duration 0: treated as 1
  SetEntry(39, "a.png", 0, 0, 8, 1);  // the first load's two frames stay: frames 2.. absent
  SetEntry(40, "gone.png");           // no image
  Game_System& s = g().GameSystem;
  s.imageTileOffsetX.resize(20);  // vectors of different lengths after a load
  s.imageTileFrameDurations.resize(39);
  Game_MapData data = EmptyMap(6, 4);
  data.Cell(0, 0, 0) = 5;
  data.Cell(0, 1, 0) = 6;
  data.Cell(0, 2, 0) = 7;
  data.Cell(0, 3, 0) = -40;    // no entry
  data.Cell(0, 4, 0) = 99999;  // an entry far beyond the list
  EnterMap(data);
  testing::internal::CaptureStderr();
  Game_MapRenderer renderer;
  testing::internal::GetCapturedStderr();
  g().GameMap.frameCount = 2400000 - 1;
  DrawFrame(renderer);
  EXPECT_EQ(Pixel(4, 4), Swatch(70));
  g().GameMap.frameCount = 3;  // entry 39 wants frame 3 of the two it has
  DrawFrame(renderer);
  EXPECT_EQ(Pixel(20, 4), 0xFF000000u);

  for (auto [zoom, centre] : {std::pair{200, 100000}, {50, 100000}, {300, -100000}, {1, 7}}) {
    g().GameMap.zoomPercent = zoom;
    g().GameMap.zoomCenterX = centre;
    g().GameMap.zoomCenterY = centre;
    DrawFrame(renderer);
    renderer.DrawLayers(1, 0);
    renderer.DrawLayers(1, 100000);
  }
}

}  // namespace
