// The shared picture-image tables: one entry per (name, divisions), the division report,
// the capture keywords, the reload by name and the purge of images no picture shows.
#include "presentation/picture_images.h"

#include <gtest/gtest.h>

#include "picture_fixture.h"

namespace picturetest {
namespace {

class PictureImagesTest : public PictureTest {
 protected:
  Game_PictureImageTables& tables() { return globals_->PictureImages; }
};

Game_PictureShowArgs Divided(int dx, int dy) {
  Game_PictureShowArgs a;
  a.divisionsX = dx;
  a.divisionsY = dy;
  return a;
}

TEST_F(PictureImagesTest, OneEntryPerNameAndDivision) {
  WriteImage("a.png", 8, 4, {kRed});
  const Game_Picture& first = ShowImage(1, "a.png", Divided(2, 1));
  EXPECT_EQ(first.cellHandles.size(), 2u);
  EXPECT_EQ(first.cellWidth, 4);
  ShowImage(2, "a.png", Divided(1, 1));
  const Game_Picture& third = ShowImage(3, "a.png", Divided(2, 1));
  ASSERT_EQ(tables().size(), 2u);
  EXPECT_EQ(third.handle, Picture(1).handle);
  EXPECT_EQ(third.cellHandles, Picture(1).cellHandles);
  EXPECT_NE(Picture(2).handle, Picture(1).handle);
}

TEST_F(PictureImagesTest, TooManyDivisionsAreReportedAndGiveOneCell) {
  WriteImage("small.png", 4, 4, {kRed});
  const Game_Picture& p = ShowImage(1, "small.png", Divided(5, 5));
  EXPECT_NE(TakeError().find("横5分割 縦5分割  サイズX=4 Y=4"), std::string::npos);
  ASSERT_EQ(p.cellHandles.size(), 1u);
  EXPECT_EQ(p.cellWidth, 4);
  EXPECT_EQ(p.divisionsX, 1);
  ShowImage(2, "small.png", Divided(5, 5));  // the cached entry: no second report
  EXPECT_EQ(TakeError(), "");
  EXPECT_EQ(Picture(2).cellHandles.size(), 1u);
}

TEST_F(PictureImagesTest, MissingFilesAreReportedWithTheirPathAndKeywordsFailQuietly) {
  EXPECT_TRUE(ShowImage(1, "missing.png").erased);
  EXPECT_TRUE(TakeError().starts_with(
      "【ピクチャ表示】ファイル読み込みエラー\nData/missing.png が見つかりません\n"));
  for (const char* quiet : {"", "<<ERROR>>", "<FOO>"}) {
    EXPECT_TRUE(ShowImage(2, quiet).erased) << quiet;
    EXPECT_EQ(TakeError(), "") << quiet;
  }
  EXPECT_EQ(tables().size(), 0u);
}

TEST_F(PictureImagesTest, CapturesNeedNoFileAndAMissingCaptureIsAnEmptyImage) {
  globals_->GameSystem.captureGraphic2 = Gfx_MakeScreen(16, 8, 0);
  globals_->GameSystem.captured2ThisFrame = 1;  // taken in this frame already: shown as it is
  const Game_Picture& shot = ShowImage(1, "<SCREENSHOT>");
  EXPECT_FALSE(shot.erased);
  EXPECT_EQ(shot.handle, globals_->GameSystem.captureGraphic2);
  EXPECT_EQ(shot.captureSlot, 2);
  EXPECT_EQ(shot.cellWidth, 16);
  // The map capture before the first drawn frame: an entry without cells, no report.
  const Game_Picture& map = ShowImage(2, "<MAP_SCREENSHOT>");
  EXPECT_EQ(TakeError(), "");
  EXPECT_FALSE(map.erased);
  EXPECT_TRUE(map.cellHandles.empty());
  EXPECT_EQ(map.imageWidth, 0);
  ClearScreen();
  Picture(2).Draw(true);
  EXPECT_EQ(Pixel(0, 0), kBlack);
}

// The map capture is the system state's: when the last picture that showed it goes, the
// purge leaves it alone, and the next show draws it again.
TEST_F(PictureImagesTest, TheMapCaptureShowsAgainAfterItsLastPictureWent) {
  const int32_t capture = Gfx_MakeScreen(16, 8, 0);
  Gfx_SetDrawScreen(capture);
  Gfx_DrawBox(0, 0, 16, 8, kRed, 1);
  Gfx_SetDrawScreen(kGfxBackScreen);
  globals_->GameSystem.captureGraphic1 = capture;
  ShowImage(1, "<MAP_SCREENSHOT>", At(0, 0));
  Picture(1).EraseNow();
  Update();
  EXPECT_EQ(tables().size(), 0u);
  const Game_Picture& again = ShowImage(2, "<MAP_SCREENSHOT>", At(0, 0));
  EXPECT_EQ(TakeError(), "");
  EXPECT_EQ(again.handle, capture);
  EXPECT_EQ(again.cellWidth, 16);
  ClearScreen();
  Picture(2).Draw(true);
  EXPECT_EQ(Pixel(15, 7), kRed);
  // Emptying the tables (a reset, a load) leaves it to its owner as well.
  globals_->PictureList.Clear(true);
  int w = 0, h = 0;
  EXPECT_EQ(Gfx_GetSize(capture, &w, &h), 0);
}

TEST_F(PictureImagesTest, ReloadByNameIgnoresLetterCase) {
  WriteImage("a.png", 4, 4, {kRed});
  ShowImage(1, "a.png");
  const int32_t before = Picture(1).handle;
  WriteImage("a.png", 6, 2, {kBlue});
  ReloadImageByName("A.PNG");
  ASSERT_EQ(tables().size(), 1u);
  EXPECT_NE(Picture(1).handle, before);
  EXPECT_EQ(Picture(1).cellWidth, 6);
  EXPECT_EQ(Gfx_GetPixel(Picture(1).cellHandles[0], 0, 0), kBlue);
}

TEST_F(PictureImagesTest, PurgeKeepsNamesStillShownAndDropsEveryVariantOfOthers) {
  WriteImage("a.png", 4, 4, {kRed});
  WriteImage("b.png", 4, 4, {kGreen});
  ShowImage(1, "a.png");
  ShowImage(2, "a.png");
  ShowImage(3, "b.png", Divided(2, 2));
  ShowImage(4, "b.png");
  const int live = Gfx_GetGraphHandleCount();
  Picture(1).EraseNow();  // a.png is still shown by picture 2
  Picture(3).EraseNow();
  Picture(4).EraseNow();
  Update();
  ASSERT_EQ(tables().size(), 1u);
  EXPECT_EQ(tables().names[0], "a.png");
  EXPECT_EQ(Gfx_GetGraphHandleCount(), live - 7);  // b.png twice: 1 + 4 cells, 1 + 1 cell
  EXPECT_TRUE(tables().releasedNames.empty());
  EXPECT_TRUE(tables().lastUser.empty());
}

TEST_F(PictureImagesTest, ShowingANewNameReleasesTheOldOne) {
  WriteImage("a.png", 4, 4, {kRed});
  WriteImage("b.png", 4, 4, {kGreen});
  ShowImage(1, "a.png");
  ShowImage(1, "b.png");
  EXPECT_EQ(tables().releasedNames.count("a.png"), 1u);
  Update();
  ASSERT_EQ(tables().size(), 1u);
  EXPECT_EQ(tables().names[0], "b.png");
}

}  // namespace
}  // namespace picturetest
