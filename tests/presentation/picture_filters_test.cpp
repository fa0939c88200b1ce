// Colour filters on a picture's own work screen, checked against the filter applied
// directly with the arguments each entry must give it.
#include <vector>

#include "picture_fixture.h"

namespace {

using namespace picturetest;

class PictureFiltersTest : public PictureTest {
 protected:
  PictureFiltersTest() : PictureTest(64, 32) {}
  void SetUp() override {
    // Four bands with hue and light for the filters to change, and a white square.
    std::vector<uint32_t> px(16 * 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x)
        px[static_cast<size_t>(y * 16 + x)] =
            x >= 6 && x < 10 && y >= 2 && y < 6
                ? kWhite
                : Gfx_MakeColor(200 - 40 * (x / 4), 30 + 50 * (x / 4), 90);
    WriteImage("bands.png", 16, 8, px);
  }
  Game_PictureList& list() { return globals_->PictureList; }
  static std::vector<uint32_t> Pixels(int32_t graph) {
    std::vector<uint32_t> out;
    int w = 0, h = 0;
    Gfx_ReadPixels(graph, out, &w, &h);
    return out;
  }
  // The image with one filter applied directly.
  static std::vector<uint32_t> Expected(int32_t image, int type, int a = 0, int b = 0, int c = 0,
                                        int d = 0, int e = 0) {
    const int32_t copy = Gfx_MakeScreen(16, 8, 1);
    Gfx_SetDrawScreen(copy);
    Gfx_Draw(0, 0, image, 1);
    Gfx_SetDrawScreen(kGfxBackScreen);
    Gfx_ApplyFilter(copy, type, a, b, c, d, e);
    std::vector<uint32_t> out = Pixels(copy);
    Gfx_DeleteGraph(copy);
    return out;
  }
};

TEST_F(PictureFiltersTest, EntriesGiveTheFilterTheirArguments) {
  struct Case {
    const char* what;
    int32_t code, p1, p2, p3, frames;
    int type, a, b, c, d, e;
  } cases[] = {
      {"blur 5", 23, 5, 0, 0, 0, kGfxFilterGauss, 8, 300, 0, 0, 0},
      {"blur 8", 23, 8, 0, 0, 0, kGfxFilterGauss, 16, 720, 0, 0, 0},
      {"blur 20", 23, 20, 0, 0, 0, kGfxFilterGauss, 32, 3360, 0, 0, 0},
      {"blur -3 is none", 23, -3, 0, 0, 0, kGfxFilterGauss, 8, 0, 0, 0, 0},
      {"hue -200 stays", 21, -200, 10, -20, 0, kGfxFilterHsb, 0, -200, 10, -20, 0},
      {"hue 270 is -90", 21, 270, 0, 0, 0, kGfxFilterHsb, 0, -90, 0, 0, 0},
      {"hue 540 is -180", 21, 540, 0, 0, 0, kGfxFilterHsb, 0, -180, 0, 0, 0},
      {"absolute hue", 22, 400, 30, 0, 0, kGfxFilterHsb, 1, 400, 30, 0, 0},
      {"invert", 24, 0, 0, 0, 0, kGfxFilterInvert, 0, 0, 0, 0, 0},
      {"levels clamped", 26, -5, 200, 20, 300, kGfxFilterLevels, 0, 200, 100, 20, 255},
  };
  for (const Case& c : cases) {
    Game_Picture& p = ShowImage(1, "bands.png");
    const int32_t image = p.handle;
    list().ApplyEffect(1, 1, c.code, c.p1, c.p2, c.p3, c.frames);
    ASSERT_NE(p.workScreen, -1) << c.what;
    EXPECT_EQ(p.baseHandle, image) << c.what;
    EXPECT_EQ(Pixels(p.handle), Expected(image, c.type, c.a, c.b, c.c, c.d, c.e)) << c.what;
  }
}

TEST_F(PictureFiltersTest, FiltersAccumulateAndRemovingThemGivesTheImageBack) {
  Game_Picture& p = ShowImage(1, "bands.png");
  const int32_t image = p.handle;
  const std::vector<int32_t> cells = p.cellHandles;
  const std::vector<uint32_t> plain = Pixels(image);
  list().ApplyEffect(1, 1, 24, 0, 0, 0, 0);
  list().ApplyEffect(1, 1, 23, 3, 0, 0, 0);
  EXPECT_EQ(p.colorFilters.size(), 2u);
  const int32_t inverted = Gfx_MakeScreen(16, 8, 1);
  Gfx_SetDrawScreen(inverted);
  Gfx_Draw(0, 0, image, 1);
  Gfx_SetDrawScreen(kGfxBackScreen);
  Gfx_ApplyFilter(inverted, kGfxFilterInvert);
  Gfx_ApplyFilter(inverted, kGfxFilterGauss, 8, 120);
  EXPECT_EQ(Pixels(p.handle), Pixels(inverted));
  EXPECT_EQ(Pixels(image), plain);  // the shared image is untouched

  list().ApplyEffect(1, 1, 27, 0, 0, 0, 0);
  EXPECT_EQ(p.handle, image);
  EXPECT_EQ(p.cellHandles, cells);
  EXPECT_EQ(p.workScreen, -1);
  EXPECT_TRUE(p.colorFilters.empty());
  ClearScreen();
  p.Draw(true);
  EXPECT_EQ(Pixel(0, 0), plain[0]);
}

TEST_F(PictureFiltersTest, CutPictureGetsOneCellAndShortEntriesReadZeros) {
  Game_Picture& p = ShowImage(1, "<CUT/X4-12/Y0-8>bands.png");
  list().ApplyEffect(1, 1, 24, 0, 0, 0, 0);
  EXPECT_EQ(p.cellHandles.size(), 1u);
  int w = 0, h = 0;
  Gfx_GetSize(p.cellHandles[0], &w, &h);
  EXPECT_EQ(w, 16);
  p.ApplyColorFilter({2});  // a blur entry cut short by a save: strength 0
  p.ApplyColorFilter({});
  EXPECT_EQ(p.colorFilters.size(), 1u);
}

// A copy starts from the source's own image and replays the filters once, so it looks as
// the source does; a moved picture stays visible when the source goes.
TEST_F(PictureFiltersTest, CopiesOfFilteredPicturesMatchTheirSource) {
  ShowImage(1, "bands.png");
  list().ApplyEffect(1, 1, 24, 0, 0, 0, 0);
  list().ApplyEffect(2, 2, 15, 1, 0, 0, 0);
  const Game_Picture& source = *list().Find(1);
  const Game_Picture& copy = *list().Find(2);
  EXPECT_NE(copy.workScreen, source.workScreen);
  EXPECT_EQ(Pixels(copy.handle), Pixels(source.handle));

  list().ApplyEffect(3, 3, 16, 1, 0, 0, 0);
  list().Update();
  ASSERT_EQ(list().Find(1), nullptr);
  ClearScreen();
  list().Find(3)->Draw(true);
  EXPECT_EQ(Pixel(0, 0), Gfx_GetPixel(list().Find(2)->handle, 0, 0));
  EXPECT_NE(Pixel(0, 0), kBlack);
}

}  // namespace

namespace {

using namespace picturetest;

class PictureReloadTest : public PictureTest {
 protected:
  PictureReloadTest() : PictureTest(32, 16) {}
  Game_PictureList& list() { return globals_->PictureList; }
};

// Mode 0 reads the file again into the same handle and replays no filter; mode 1 gives the
// pictures new handles that look as before, filters and the map screenshot included.
TEST_F(PictureReloadTest, BothModesKeepWhatThePicturesShow) {
  WriteImage("a.png", 4, 4, {kRed});
  const int32_t image = ShowImage(1, "a.png").handle;
  ShowImage(2, "a.png", At(8, 0));
  list().ApplyEffect(2, 2, 24, 0, 0, 0, 0);  // inverted: cyan
  Gfx_SetDrawScreen(kGfxBackScreen);
  Gfx_DrawBox(0, 0, 32, 16, kBlue, 1);
  globals_->GameSystem.CaptureScreen(1);
  ShowImage(3, "<MAP_SCREENSHOT>", At(16, 0));

  WriteImage("a.png", 4, 4, {kGreen});
  list().Reload(0);
  const Game_Picture& plain = *list().Find(1);
  EXPECT_EQ(plain.handle, image);
  EXPECT_EQ(Gfx_GetPixel(plain.cellHandles[0], 0, 0), kGreen);
  EXPECT_EQ(Gfx_GetPixel(list().Find(2)->handle, 0, 0), 0xFF00FFFFu);  // not replayed

  list().Reload(1);
  ClearScreen();
  for (Game_Picture& p : list().pictures) p.Draw(true);
  EXPECT_EQ(Pixel(0, 0), kGreen);
  EXPECT_EQ(Pixel(8, 0), 0xFFFF00FFu);  // green inverted, on a work screen of its own
  EXPECT_EQ(list().Find(2)->colorFilters.size(), 1u);
  EXPECT_EQ(Pixel(16, 0), kBlue);  // the map screenshot again
}

}  // namespace
